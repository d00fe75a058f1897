// PLACEHOLDERS: each function here stands for a subsystem that is not built yet. It tells the
// caller in a red box and returns; the subsystem's own code replaces it.

#include "lifecycle/later_subsystems.h"

#include <string_view>

#include "board/board.h"
#include "terminal/prompts.h"
#include "xferbase/file_section.h"

namespace tw::lifecycle {

namespace {

void not_available(board::Board& board, std::string_view what) {
  terminal::boxed_title(board, what, 4, 0, 0);
}

}  // namespace

void run_message_base(board::Board& board, int16_t& section_code) {
  section_code = 0;
  not_available(board, "The message base is not available yet.");
}

void run_file_section(board::Board& board, int16_t& section_code) {
  const auto mode = static_cast<xferbase::FileSectionMode>(section_code);
  const int16_t result = xferbase::file_section(board, mode);
  // From a visit the caller may go on to the message base; the newscan and the maintenance
  // return to where they were started.
  section_code = mode == xferbase::FileSectionMode::kVisit && result == 1 ? 1 : 0;
}

void chat_request(board::Board& board) {
  not_available(board, "Paging the sysop is not available yet.");
}

void other_bbs_list(board::Board& board) {
  not_available(board, "The other-BBS list is not available yet.");
}

void daily_log_viewer(board::Board& board) {
  not_available(board, "The log of the day is not available yet.");
}

void user_list(board::Board& board) {
  not_available(board, "The user list is not available yet.");
}

void your_stats(board::Board& board) {
  not_available(board, "Your statistics are not available yet.");
}

void door_menu(board::Board& board, int mode) {
  not_available(board, mode == 0 ? "The doors are not available yet."
                                 : "The door utility is not available yet.");
}

int16_t sysop_module(board::Board& board) {
  not_available(board, "The sysop module is not available yet.");
  return 0;
}

void read_waiting_mail(board::Board&) {}

void send_mail_menu(board::Board& board) {
  not_available(board, "Sending mail is not available yet.");
}

void send_feedback_letter(board::Board& board) {
  not_available(board, "Feedback to the sysop is not available yet.");
}

}  // namespace tw::lifecycle
