// The main menu: its prompt and its table of commands, run by the command loop, and the hand-over
// to the subsystems.

#include <string>
#include <string_view>

#include "board/board.h"
#include "board/call_time.h"
#include "board/sections.h"
#include "doors/door_menu.h"
#include "lifecycle/call_flow.h"
#include "lifecycle/logon_steps.h"
#include "mail/read_mail.h"
#include "mail/send_letter.h"
#include "msgbase/message_base.h"
#include "store/kit/time_helpers.h"
#include "sysop/bbs_list.h"
#include "sysop/daily_log_viewer.h"
#include "sysop/page_sysop.h"
#include "sysop/sysop_module.h"
#include "terminal/colour_codes.h"
#include "terminal/command_loop.h"
#include "terminal/input_keys.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/text_display.h"
#include "terminal/titles.h"
#include "users/sysop_password.h"
#include "users/user_defaults.h"
#include "users/user_list.h"
#include "xferbase/file_section.h"

namespace tw::lifecycle {

using board::NextSection;
using board::SectionVisit;
using terminal::BoxStyle;
using terminal::colour;
using terminal::EchoAt;
using terminal::Flow;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

// The "?" command runs this directly, so an expert who asks for the menu still gets it. Redraws
// after a command go through show_menu_unless_expert instead.
void show_menu(board::Board& board) {
  terminal::show_named_file(board, "MAINMENU");
}

void show_menu_unless_expert(board::Board& board) {
  if (board.user.expert == 0) show_menu(board);
}

// main_menu installs this as its refused handler. The key is put in quotes inside the text, so "L"
// gives: You can not use the "L" option yet!
void not_yet(board::Board& board, std::string_view key) {
  terminal::boxed_title(board, "You can not use the \"" + std::string(key) + "\" option yet!", 4, 0,
                        BoxStyle::kWhole);
}

void prompt(board::Board& board) {
  new_line(board);
  // Worked out afresh at each prompt, so the caller sees what is left now and not what was left at
  // logon.
  const std::string left =
      store::FormatDuration(board::TimeLeft(board), store::DurationForm::kClock);
  if (board.user.ansi != 0) {
    // The time goes out first, at the right of the line, and the cursor then moves back to draw
    // the prompt at the left. In this order the prompt is printed last and the caller's key lands
    // after its colon.
    terminal::tab_to(board, 58);
    print_text(board, colour(4) + "Time left: " + left);
    terminal::cursor_left(board, 74, false);
    // A hex escape takes in every hex digit after it. "Main" can follow \xCD directly because M is
    // not one; a title starting with A to F would have to begin a new string literal.
    print_text(board, colour(5) + "\xC4\xC4\xC4\xCD\xCDMain Menu\xCD\xCD\xC4\xC4\xC4 [?]" +
                          colour(0) + ": ");
  } else {
    // Without ANSI the cursor is not moved back, so the time takes a line of its own above the
    // prompt.
    print_line(board, "{Time left: " + left + "}");
    print_text(board, "<Main menu><?/Hlp>: ");
  }
}

// M and T: a section may hand the caller straight on to the other one.
void sections_from(board::Board& board, NextSection next) {
  // With M, the message base runs first; if it returns kFileSection the file section runs next,
  // and kMainMenu from there ends the loop. A call that is ending is not handed on, whatever the
  // section returned.
  while (next != NextSection::kMainMenu && !board.call.ending()) {
    next = next == NextSection::kMessageBase ? msgbase::message_base(board, SectionVisit::kNormal)
                                             : xferbase::file_section(board, SectionVisit::kNormal);
  }
  show_menu_unless_expert(board);
}

void global_newscan(board::Board& board) {
  const store::SystemCounters& counters = board.counters;
  if (counters.sub_count == 0 && counters.directory_count == 0) {
    new_line(board);
    print_line(board, colour(4) + "No transfer sections OR message bases available." + colour(0));
    return;
  }
  // The returned section is dropped on purpose: the order of a global newscan is fixed here,
  // messages first and then files.
  if (counters.sub_count != 0) (void)msgbase::message_base(board, SectionVisit::kGlobalNewscan);
  // The message scan may have ended the call, and with no directories there is nothing to announce
  // or ask about.
  if (board.call.ending() || counters.directory_count == 0) return;
  new_line(board);
  terminal::centred_line(board, "Now moving to file transfer sections!", 6);
  std::string key;
  // Any key but RETURN or Q brings the question again. The ending test lets the loop finish when
  // the call is over and neither key will come.
  do {
    terminal::tab_to(board, 23);
    print_text(board, colour(6) + "Press " + colour(7) + "[RETURN]" + colour(6) +
                          " to continue, Q)uit:" + colour(0) + " ");
    key = terminal::get_key(board, terminal::KeyMode::kHot);
  } while (key != "\r" && key != "Q" && !board.call.ending());
  if (key == "Q" || board.call.ending()) return;
  (void)xferbase::file_section(board, SectionVisit::kGlobalNewscan);
}

void information(board::Board& board) {
  terminal::show_file(board, board.config.text_directory + "INFO.TXT", terminal::kMayAbort);
  // Holds the end of INFO.TXT on the screen until the caller has read it, before the two lines
  // below are added.
  terminal::press_return(board);
  new_line(board);
  terminal::centred_line(board, " Tarnwick BBS --- Version 1.7 ", 7);
  terminal::centred_line(board, " Program compiled on: 08/10/92 ", 8);
}

void feedback(board::Board& board) {
  // Feedback is addressed to account 1, so that account would be writing to itself.
  if (board.call.account_number == 1) {
    new_line(board);
    print_line(board, colour(4) + "Sorry, you can not send mail to yourself." + colour(0));
    return;
  }
  if (!terminal::ask_yes_no(board, "Send a letter to the system operator?", terminal::Answer::kNo))
    return;
  mail::send_letter(board, 1, "Feedback.", {});
}

void electronic_mail(board::Board& board) {
  new_line(board);
  terminal::centred_line(board, " " + board.config.board_name + " electronic mail base ", 7);
  // The field is text, and four characters or fewer after trimming count as no mail.
  if (board.user.mail_waiting.trimmed().size() > 4) {
    mail::read_mail(board);
  } else {
    new_line(board);
    print_line(board, "You have no mail waiting.");
  }
  // Sending is offered whether or not there was mail to read, unless reading ended the call.
  if (!board.call.ending()) users::mail_a_user(board);
}

void adjust_defaults(board::Board& board) {
  users::user_defaults(board);
  show_menu_unless_expert(board);
}

void expert_toggle(board::Board& board) {
  // Any nonzero value counts as on and goes to 0. Only the record in memory changes here;
  // update_user_record writes it at the end of the call.
  board.user.expert = board.user.expert != 0 ? 0 : 1;
  terminal::boxed_title(
      board, std::string("Expert user mode is now ") + (board.user.expert != 0 ? "ON" : "OFF"), 5,
      0, BoxStyle::kWhole);
  // The pause keeps the box readable before the menu is drawn. Turning expert mode on draws no
  // menu and needs no pause.
  if (board.user.expert == 0) {
    terminal::press_return(board);
    show_menu(board);
  }
}

void sysop_utility(board::Board& board, sysop::SysopNext utility) {
  switch (utility) {
    case sysop::SysopNext::kSubBoardUtility:
      (void)msgbase::message_base(board, SectionVisit::kMaintenance);
      break;
    case sysop::SysopNext::kDirectoryUtility:
      (void)xferbase::file_section(board, SectionVisit::kMaintenance);
      break;
    case sysop::SysopNext::kDoorUtility:
      doors::door_maintenance(board);
      break;
    // sysop_entry leaves its loop before passing this value; the case keeps the switch complete
    // without a default.
    case sysop::SysopNext::kLeave:
      break;
  }
}

// The "!" entry: the sysop module, and the utilities it asks for, after the password check.
// True when the module switched to another account, which the post-logon sequence takes over.
bool sysop_entry(board::Board& board) {
  if (!users::sysop_password_check(board)) {
    new_line(board);
    return false;
  }
  board.activity.append("\r" + colour(8) + "_Got into [!] sysop module!_" + colour(0));
  // The module opens again after each utility, until it returns kLeave or the call ends.
  while (!board.call.ending()) {
    const sysop::SysopNext next = sysop::sysop_module(board);
    if (next == sysop::SysopNext::kLeave || board.call.ending()) break;
    sysop_utility(board, next);
  }
  // The user name "*-*" is the mark of a switched account. It is tested before the menu is
  // redrawn, because the new account must go through the post-logon sequence first.
  if (board.call.user_name == "*-*") return true;
  show_menu_unless_expert(board);
  return false;
}

// The menu; `switched` is set when the sysop module switched accounts (the menu is then left).
terminal::Menu main_menu(const board::Board& board, bool& switched) {
  terminal::Menu menu{.prompt = prompt};
  // An echo is the rest of the word after the key: F and "eedback" make "Feedback". "AD" stands
  // for two keys, A and D, so its echo is the whole text and is written over the key.
  menu.commands = {
      {.keys = "?", .echo = "/Help", .run = show_menu},
      terminal::quick_logoff_command(),
      {.keys = "B",
       .echo = "BS list",
       .min_level = store::kValidatedLevel,
       .run =
           [](board::Board& b) {
             sysop::bbs_list(b, b.config.board_name, b.config.text_directory + "BBSLIST.TXT");
           }},
      {.keys = "C", .echo = "hat call", .run = sysop::page_sysop},
      {.keys = "AD",
       .echo = "Adjust defaults",
       .echo_at = EchoAt::kOverKey,
       .run = adjust_defaults},
      {.keys = "F", .echo = "eedback", .run = feedback},
      {.keys = "G", .echo = "lobal newscan!", .run = global_newscan},
      {.keys = "I", .echo = "nformation", .run = information},
      {.keys = "L", .echo = "og of day", .min_level = 20, .run = sysop::daily_log},
      {.keys = "M",
       .echo = "essages",
       .run = [](board::Board& b) { sections_from(b, NextSection::kMessageBase); }},
      {.keys = "T",
       .echo = "ransfers",
       .run = [](board::Board& b) { sections_from(b, NextSection::kFileSection); }},
      terminal::log_off_command("ff/Hangup", "Leave " + board.config.board_name + "?"),
      {.keys = "E", .echo = "lectronic mail", .run = electronic_mail},
      {.keys = "R", .echo = "un door", .run = doors::door_menu},
      {.keys = "U", .echo = "ser list", .min_level = 20, .run = users::user_list},
      {.keys = "X", .echo = "pert user mode", .run = expert_toggle},
      {.keys = "Y",
       .echo = "our stats",
       .run =
           [](board::Board& b) {
             users::show_statistics(b, b.counters.caller_number, b.call.logon_time);
           }},
      {.keys = "!",
       .run =
           [&switched](board::Board& b) {
             // The flag lives in main_menu_loop and is held by reference, so the menu must not
             // outlive it. kLeave ends run_menu, which lets that loop act on the switch.
             switched = sysop_entry(b);
             return switched ? Flow::kLeave : Flow::kStay;
           }},
  };
  menu.refused = not_yet;
  menu.otherwise = [](board::Board& b) { new_line(b); };
  return menu;
}

}  // namespace

// Each pass serves one account. A switch calls run_post_logon, which stops short of the main menu,
// so repeated switches go round this loop and do not nest one menu inside another.
void main_menu_loop(board::Board& board) {
  for (;;) {
    // Cleared on each pass, or an earlier switch would make an ordinary exit from the menu look
    // like another one.
    bool switched = false;
    terminal::run_menu(board, main_menu(board, switched));
    // The sysop module switched accounts: the new account (in the work copy) logs on.
    if (!switched || board.call.ending() || !run_post_logon(board, PostLogonEntry::kFromWorkCopy))
      return;
  }
}

}  // namespace tw::lifecycle
