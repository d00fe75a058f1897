// The main menu: the time check and the prompt, one key, and the dispatch to the subsystems.

#include "lifecycle/main_menu.h"

#include <string>

#include "board/board.h"
#include "board/text_case.h"
#include "board/time_helpers.h"
#include "lifecycle/call_flow.h"
#include "lifecycle/later_subsystems.h"
#include "lifecycle/logon_steps.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/input_line.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/text_display.h"
#include "terminal/time_check.h"
#include "users/user_defaults.h"

namespace tw::lifecycle {

using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

void show_menu(board::Board& board) {
  terminal::show_named_file(board, "MAINMENU");
}

void show_menu_unless_expert(board::Board& board) {
  if (board.user.expert == 0) show_menu(board);
}

void not_yet(board::Board& board, const std::string& key) {
  terminal::boxed_title(board, "You can not use the \"" + key + "\" option yet!", 4, 0, 0);
}

void prompt(board::Board& board) {
  const std::string left =
      board::FormatDuration(board::TimeLeft(board), board::DurationForm::kClock);
  if (board.user.ansi != 0) {
    terminal::tab_to(board, 58);
    print_text(board, colour(4) + "Time left: " + left);
    terminal::cursor_left(board, 74, false);
    print_text(board, colour(5) + "\xC4\xC4\xC4\xCD\xCDMain Menu\xCD\xCD\xC4\xC4\xC4 [?]" +
                          colour(0) + ": ");
  } else {
    print_line(board, "{Time left: " + left + "}");
    print_text(board, "<Main menu><?/Hlp>: ");
  }
}

// Runs the sections from M or T; a section may hand the caller straight to the other one.
void section_loop(board::Board& board, int16_t section_code) {
  while (section_code != 0 && !board.call.ending()) {
    if (section_code == 1) {
      section_code = 0;
      run_message_base(board, section_code);
    } else if (section_code == 2) {
      section_code = 0;
      run_file_section(board, section_code);
    } else {
      section_code = 0;
    }
  }
}

void global_newscan(board::Board& board) {
  const board::SystemCounters& counters = board.counters;
  if (counters.sub_count == 0 && counters.directory_count == 0) {
    new_line(board);
    print_line(board, colour(4) + "No transfer sections OR message bases available." + colour(0));
    return;
  }
  if (counters.sub_count != 0) {
    int16_t code = 1;
    run_message_base(board, code);
  }
  if (board.call.ending() || counters.directory_count == 0) return;
  new_line(board);
  terminal::centred_line(board, "Now moving to file transfer sections!", 6);
  std::string key;
  do {
    terminal::tab_to(board, 23);
    print_text(board, colour(6) + "Press " + colour(7) + "[RETURN]" + colour(6) +
                          " to continue, Q)uit:" + colour(0) + " ");
    key = terminal::get_key(board, terminal::kKeyHot);
  } while (key != "\r" && key != "Q" && !board.call.ending());
  if (key == "Q" || board.call.ending()) return;
  int16_t code = 1;
  run_file_section(board, code);
}

void information(board::Board& board) {
  terminal::show_file(board, board.config.text_directory + "INFO.TXT", terminal::kMayAbort);
  terminal::press_return(board);
  new_line(board);
  terminal::centred_line(board, " Tarnwick BBS --- Version 1.7 ", 7);
  terminal::centred_line(board, " Program compiled on: 08/10/92 ", 8);
}

void feedback(board::Board& board) {
  if (board.call.account_number == 1) {
    new_line(board);
    print_line(board, colour(4) + "Sorry, you can not send mail to yourself." + colour(0));
    return;
  }
  if (terminal::ask_yes_no(board, "Send a letter to the system operator?", 0) != 0)
    send_feedback_letter(board);
}

void electronic_mail(board::Board& board) {
  new_line(board);
  terminal::centred_line(board, " " + board.config.board_name + " electronic mail base ", 7);
  if (board.user.mail_waiting.trimmed().size() > 4) {
    read_waiting_mail(board);
  } else {
    new_line(board);
    print_line(board, "You have no mail waiting.");
  }
  if (!board.call.ending()) send_mail_menu(board);
}

void expert_toggle(board::Board& board) {
  board.user.expert = board.user.expert != 0 ? 0 : 1;
  terminal::boxed_title(
      board, std::string("Expert user mode is now ") + (board.user.expert != 0 ? "ON" : "OFF"), 5,
      0, 0);
  if (board.user.expert == 0) {
    terminal::press_return(board);
    show_menu(board);
  }
}

// True when the sysop module switched to another account, which the post-logon sequence then
// takes over.
bool sysop_entry(board::Board& board) {
  if (!sysop_password_check(board)) {
    new_line(board);
    return false;
  }
  board.activity.append("\r" + colour(8) + "_Got into [!] sysop module!_" + colour(0));
  int16_t code = 4;
  while (code != 0 && !board.call.ending()) {
    int16_t section = 2;
    switch (code) {
      case 1:
        run_message_base(board, section);
        code = 4;
        break;
      case 2:
        run_file_section(board, section);
        code = 4;
        break;
      case 3:
        door_menu(board, 1);
        code = 4;
        break;
      case 4:
        code = sysop_module(board);
        break;
      default:
        code = 0;
        break;
    }
  }
  if (board.call.user_name == "*-*") return true;
  show_menu_unless_expert(board);
  return false;
}

// One key of the menu. True when the sysop module switched accounts.
bool dispatch(board::Board& board, const std::string& key) {
  const int16_t level = board.user.security_level;
  if (key == "?") {
    print_text(board, "/Help");
    show_menu(board);
  } else if (key == "/") {
    terminal::quick_logoff(board);
  } else if (key == "B") {
    print_text(board, "BS list");
    if (level <= 9)
      not_yet(board, key);
    else
      other_bbs_list(board);
  } else if (key == "C") {
    print_text(board, "hat call");
    chat_request(board);
  } else if (key == "A" || key == "D") {
    terminal::cursor_left(board, 1, false);
    print_text(board, "Adjust defaults");
    users::user_defaults(board);
    show_menu_unless_expert(board);
  } else if (key == "F") {
    print_text(board, "eedback");
    feedback(board);
  } else if (key == "G") {
    print_text(board, "lobal newscan!");
    global_newscan(board);
  } else if (key == "I") {
    print_text(board, "nformation");
    information(board);
  } else if (key == "L") {
    print_text(board, "og of day");
    if (level > 19)
      daily_log_viewer(board);
    else
      not_yet(board, key);
  } else if (key == "M" || key == "T") {
    print_text(board, key == "M" ? "essages" : "ransfers");
    section_loop(board, key == "M" ? 1 : 2);
    show_menu_unless_expert(board);
  } else if (key == "O") {
    print_text(board, "ff/Hangup");
    if (terminal::ask_yes_no(board, "Leave " + board.config.board_name + "?", 0) != 0)
      board.call.call_ending = -1;
  } else if (key == "E") {
    print_text(board, "lectronic mail");
    electronic_mail(board);
  } else if (key == "R") {
    print_text(board, "un door");
    door_menu(board, 0);
  } else if (key == "U") {
    print_text(board, "ser list");
    if (level > 19)
      user_list(board);
    else
      not_yet(board, key);
  } else if (key == "X") {
    print_text(board, "pert user mode");
    expert_toggle(board);
  } else if (key == "Y") {
    print_text(board, "our stats");
    your_stats(board);
  } else if (key == "!") {
    return sysop_entry(board);
  } else {
    new_line(board);
  }
  return false;
}

}  // namespace

void main_menu_loop(board::Board& board) {
  while (!board.call.ending()) {
    if (terminal::time_check(board)) break;
    new_line(board);
    prompt(board);
    const std::string key = terminal::get_key(board, terminal::kKeyHot);
    board.activity.append(key);
    if (!dispatch(board, key)) continue;
    // The sysop module switched accounts: the new account (in the work copy) logs on.
    if (board.call.ending() || !run_post_logon(board, PostLogonEntry::kFromWorkCopy)) break;
  }
}

}  // namespace tw::lifecycle
