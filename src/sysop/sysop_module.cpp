#include "sysop/sysop_module.h"

#include <cstdint>
#include <string>

#include "board/board.h"
#include "board/store_access.h"
#include "doors/batch_files.h"
#include "doors/leave_for_door.h"
#include "platform/pc/pc.h"
#include "store/kit/number_text.h"
#include "store/mail/mail_file.h"
#include "store/system/counters_file.h"
#include "store/users/user_file.h"
#include "sysop/caller_log_view.h"
#include "sysop/sysop_module_parts.h"
#include "sysop/tool_menu.h"
#include "terminal/colour_codes.h"
#include "terminal/command_loop.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/response_range.h"
#include "terminal/text_display.h"
#include "terminal/titles.h"
#include "users/user_editor.h"
#include "users/user_list.h"

namespace tw::sysop {

namespace {

using terminal::colour;
using terminal::Flow;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

constexpr int kCommandsFirst = 118;
constexpr int kCommandsLast = 132;

void show_commands(board::Board& board) {
  terminal::show_response_range(board, kCommandsFirst, kCommandsLast);
}

// D: the drop to DOS leaves the board for DOSDROP.BAT by the door road, and the call resumes when
// the board starts again. The sysop has to put that file in the batch directory himself: a new
// board ships none, and no remote call may write it unless the host settings allow that, so
// nobody on the line reaches a shell until he does. On a remote call it is a shell for whoever
// is on the line: a board without a sysop password offers it at the console only. At a local
// logon on an attached console there is no terminal to run it on, and it is refused.
void drop_to_dos(board::Board& board) {
  const std::string& batch_directory = board.files[store::FileNameTable::kBatch];
  const std::string missing = "The DOSDROP.BAT file is not in " + batch_directory + "!";
  const std::string batch_file = batch_directory + "DOSDROP.BAT";
  if (!doors::batch_file_exists(board, batch_file)) {
    terminal::boxed_title(board, missing, 4, 0, terminal::BoxStyle::kWhole);
    return;
  }
  // At a local logon the batch file runs at the console, which an attached console cannot lend.
  if (!board.call.remote() && !board.pc.console_lends_terminal()) {
    terminal::boxed_title(board,
                          "No drop to DOS at an attached console: detach and use your shell.", 4, 0,
                          terminal::BoxStyle::kWhole);
    return;
  }
  if (board.call.remote() && board.counters.sysop_password == store::kNoPassword) {
    terminal::boxed_title(board, "No sysop password is set: the drop to DOS is for the console.", 4,
                          0, terminal::BoxStyle::kWhole);
    return;
  }
  if (!terminal::ask_yes_no(board, "Jump to MS-DOS shell?", terminal::Answer::kNo)) return;
  board.activity.append("\r" + colour(8) + "_DROP TO DOS!_" + colour(0));
  switch (doors::DropFileWriter(board, batch_file, store::DropFileType::kNone)) {
    case doors::DoorLeave::kLeft:
      return;  // the call is ending: the module unwinds
    case doors::DoorLeave::kBatchMissing:
      terminal::boxed_title(board, missing, 4, 0, terminal::BoxStyle::kWhole);
      return;
    case doors::DoorLeave::kFailed:
      terminal::boxed_title(board, "The drop to DOS failed: the board could not be left.", 4, 0,
                            terminal::BoxStyle::kWhole);
      return;
  }
}

// The account the sysop names at the user prompt, 0 when he quits.
int32_t ask_for_account(board::Board& board, std::string_view question) {
  while (!board.call.ending()) {
    new_line(board);
    print_line(board, "Enter user's " + colour(4) + "name" + colour(0) + " or " + colour(4) +
                          "account #" + colour(0) + ", Q/Quit");
    const int32_t account = users::ask_user(board, question);
    // Zero means that no account was settled, so the prompt comes again. A negative answer is a
    // quit and becomes 0: an answer of 12 returns 12, -1 returns 0. An ended call also gives 0, so
    // callers need only test for a number above 0.
    if (account != 0) return account > 0 ? account : 0;
  }
  return 0;
}

void edit_a_user(board::Board& board) {
  const int32_t account = ask_for_account(board, "Edit this user?");
  if (account > 0) (void)users::edit_user(board, account);
}

// C: the sysop's own record is written, and the chosen account logs on in its place when the
// main menu sees the display name "*-*".
bool become_another_user(board::Board& board) {
  new_line(board);
  terminal::centred_line(board, " Change into another user... ", 7);
  const int32_t account = ask_for_account(board, "Become this user?");
  if (account <= 0) return false;
  board::CallState& call = board.call;
  board::write_user(board, call.account_number, board.user);
  const std::string old_name = call.user_name;
  call.account_number = static_cast<int16_t>(account);
  board::read_user(board, account, board.work);
  board.activity.append("\r" + colour(8) + "_" + old_name + " <became> " +
                        store::ProperCase(board.work.name.trimmed()) + "_" + colour(0));
  call.user_name = "*-*";
  if (call.index_rebuild_due == 1) call.index_rebuild_due = 2;
  return true;
}

void kill_all_mail(board::Board& board) {
  new_line(board);
  print_line(board, "This option will erase " + colour(6) + "ALL" + colour(0) +
                        " electronic mail currently");
  print_line(board, "stored on the BBS!");
  // The second question is asked only after a yes to the first, so a single no at either one
  // leaves the mail alone. Both default to No.
  if (!terminal::ask_yes_no(board, "Delete ALL mail?", terminal::Answer::kNo) ||
      !terminal::ask_yes_no(board, "ARE YOU SURE?!?", terminal::Answer::kNo)) {
    return;
  }
  new_line(board);
  print_text(board, "Ok..  Deleting all mail now .. ");
  board::delete_all_mail(board);
  print_line(board, "Done!");
  board.activity.append("\r" + colour(9) + " All mail killed.. " + colour(0));
}

void caller_log(board::Board& board) {
  // The counter decides whether there is a log to show, not the file. Clearing the log sets it to
  // 0, so a second V right after that ends here.
  if (board.counters.caller_log_count == 0) {
    new_line(board);
    print_line(board, "There are no calls in the log.");
    return;
  }
  const bool cleared = show_caller_log_and_offer_clear(board);
  board.activity.append("\r" + colour(4) + (cleared ? "Viewed/Killed log." : "Viewed log.") +
                        colour(0));
}

}  // namespace

SysopNext sysop_module(board::Board& board) {
  const int16_t calls = board.counters.caller_log_count;
  if (calls != 0) {
    new_line(board);
    print_line(board, "There are" + store::signed_form(calls) + " call(s) in the log.");
    print_line(board, "Type 'V' to view/clear the log.");
  }
  if (board.user.expert == 0) show_commands(board);

  SysopNext next = SysopNext::kLeave;
  BulkEditRanges ranges = bulk_edit_limits(board);
  const auto leave_for = [&next](SysopNext utility) {
    return [&next, utility] {
      next = utility;
      return Flow::kLeave;
    };
  };
  terminal::Menu menu = tool_menu(line_prompt(colour(4) + "<Sysop module><?/Hlp>: " + colour(0)));
  // A sysop who lowered his own level is sent back to the main menu.
  menu.before_prompt = [](board::Board& b) {
    return !store::is_sysop(b.user) ? Flow::kLeave : Flow::kStay;
  };
  menu.commands = {
      {.keys = "?",
       .run =
           [](board::Board& b) {
             new_line(b);
             show_commands(b);
           }},
      {.keys = "D", .run = drop_to_dos},
      {.keys = "M", .run = leave_for(SysopNext::kSubBoardUtility)},
      {.keys = "T", .run = leave_for(SysopNext::kDirectoryUtility)},
      {.keys = "R", .run = leave_for(SysopNext::kDoorUtility)},
      {.keys = "B", .run = [&ranges](board::Board& b) { bulk_edit(b, ranges); }},
      {.keys = "O",
       .run =
           [](board::Board& b) {
             if (terminal::ask_yes_no(b, "Sysop: log off?", terminal::Answer::kNo))
               b.call.end_call(board::CallEnd::kLoggedOff);
           }},
      {.keys = "E", .run = edit_a_user},
      {.keys = "C",
       .run = [](board::Board& b) { return become_another_user(b) ? Flow::kLeave : Flow::kStay; }},
      {.keys = "K", .run = kill_all_mail},
      {.keys = "P", .run = change_passwords},
      {.keys = "V", .run = caller_log},
      {.keys = "F", .run = edit_board_files},
      {.keys = "Q", .run = [] { return Flow::kLeave; }},
  };
  terminal::run_menu(board, menu);
  return next;
}

}  // namespace tw::sysop
