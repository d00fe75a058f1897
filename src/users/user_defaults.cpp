/*
 * Shows the caller's settings on one screen and changes them in board.user through a loop of
 * single keys. Each key leads to a small routine that asks its question and stores the answer in
 * the record at once; nothing is written to disk here. set_default is the way in for the options
 * that are also used from outside the menu, so the menu goes through it for those as well. ANSI
 * governs two other settings: turning it off clears the editor mode and clear-screens, and neither
 * can be turned on without it. Macros are shown and typed in a printable form and converted back
 * before they are stored.
 */
#include "users/user_defaults.h"

#include <optional>
#include <string>

#include "board/board.h"
#include "board/store_access.h"
#include "store/kit/text_case.h"
#include "store/system/response_text.h"
#include "terminal/colour_codes.h"
#include "terminal/command_loop.h"
#include "terminal/input_keys.h"
#include "terminal/input_line.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "terminal/response_range.h"
#include "terminal/titles.h"
#include "users/typed_text.h"

namespace tw::users {

using terminal::accept;
using terminal::Answer;
using terminal::colour;
using terminal::Echo;
using terminal::Flow;
using terminal::KeyMode;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;
using terminal::refuse;

namespace {

constexpr char kCaret = '^';
// The account passwords: ten characters, each shown as an x.
constexpr terminal::LineOptions kPasswordLine = {
    .max_length = 10, .line_break = true, .echo = terminal::Echo::kPassword};

// Anything but 0 reads as Yes, so settings with several values share the display: editor mode 6,
// clear-screens 1 or 2, a page length of 23. Both texts end by going back to colour 0.
std::string yes_no(int16_t value) {
  return value != 0 ? colour(5) + "Yes" + colour(0) : colour(2) + "No" + colour(0);
}

void option_line(board::Board& board, char letter, std::string_view label, int16_t value) {
  print_line(board,
             colour(4) + " " + letter + " " + colour(1) + std::string(label) + yes_no(value));
}

// Also runs for the "?" key. The menu does not redraw after a change, so the screen shows the new
// state only when the caller asks for it.
void draw_defaults(board::Board& board) {
  terminal::clear_screen(board, board.user.clear_screens);
  new_line(board);
  terminal::centred_line(board, " " + board.call.user_name + "'s User defaults: ", 8);
  new_line(board);
  const store::UserRecord& u = board.user;
  option_line(board, 'A', " ANSI/VT100 Emulation  : ", u.ansi);
  option_line(board, 'C', " Send clear-screens    : ", u.clear_screens);
  option_line(board, 'E', " Use Full screen editor: ", u.editor_mode);
  option_line(board, 'P', " Pause each screenfull : ", u.page_length);
  option_line(board, 'X', " Experienced user mode : ", u.expert);
  print_line(board, colour(4) + " M " + colour(1) + " Your personal macros" + colour(0));
  print_line(board, colour(4) + " ! " + colour(1) + " Change your password" + colour(0));
  new_line(board);
  print_line(board, colour(4) + " I " + colour(1) + " Remain  anonymous  when" + colour(0));
  print_line(board, colour(1) + "    you read mail/download: " + yes_no(u.read_anonymously));
  new_line(board);
  print_line(board, colour(4) + " J " + colour(1) + " Users remain  anonymous" + colour(0));
  print_line(board, colour(1) + "    when they read mail/DL: " + yes_no(u.hide_readers));
}

// Stores 0 for no clearing, 1 for clearing and 2 for clearing with a move to the bottom. The
// second question comes only after a yes to the first. Without ANSI the setting is left as it was.
void clear_screens_question(board::Board& board) {
  if (board.user.ansi == 0) {
    new_line(board);
    print_line(board, "You must have ANSI to see clear-screens.");
    return;
  }
  int16_t mode = 0;
  if (terminal::ask_yes_no(board, "Do you want the screen cleared for messages?", Answer::kYes)) {
    mode = 1;
    if (terminal::ask_yes_no(board, "Do you want clearing to move to the bottom??", Answer::kNo))
      mode = 2;
  }
  board.user.clear_screens = mode;
}

void pause_question(board::Board& board) {
  new_line(board);
  print_line(board, "Do you want text files to automatically pause at the bottom");
  print_line(board, "of the screen?");
  if (!terminal::ask_yes_no(board, "Pause automatically?", Answer::kYes)) {
    // 0 is the value for "no pausing", which the defaults screen then shows as No.
    board.user.page_length = 0;
    return;
  }
  // The length offered on RETURN. A remote caller gets 23; otherwise it follows the rows of the
  // screen, less 2 for account 1 and less 5 for others, so 25 rows give 23 or 20.
  int d = 23;
  if (!board.call.remote()) d = board.call.text_rows - (board.call.account_number == 1 ? 2 : 5);
  new_line(board);
  print_line(board, "How many lines do you want to view before I stop for pause?");
  print_text(board, "  <10-99>  " + colour(7) + "[RETURN = " + std::to_string(d) + "]" + colour(0) +
                        "  />  ");
  const std::string answer = terminal::get_line(board, {.max_length = 2, .line_break = true});
  // With two characters at most the value cannot pass 99. An abort, an empty line or a text
  // without a number counts as 0, and whatever is 9 or less falls back to d: "45" gives 45, "7"
  // gives d.
  const long value = terminal::is_abort(answer) ? 0 : numeric_value_rounded(answer);
  board.user.page_length = static_cast<int16_t>(value > 9 ? value : d);
}

// The flag is flipped before the box is chosen, so the box names the new state. A value other than
// 0 or 1 counts as on and goes to 0.
void expert_toggle(board::Board& board) {
  board.user.expert = board.user.expert != 0 ? 0 : 1;
  if (board.user.expert != 0)
    terminal::boxed_title(board, "Expert user mode is now [ON]!", 5, 0, terminal::BoxStyle::kWhole);
  else
    terminal::boxed_title(board, "Expert user mode is now [OFF]", 4, 0, terminal::BoxStyle::kWhole);
}

void change_password(board::Board& board) {
  new_line(board);
  print_text(board, colour(4) + "Enter your old password" + colour(0) + " -> ");
  // Filtered in the same way as a password is before choose_password stores it; without that, the
  // same keys could give a text that does not match the record.
  const std::string old = printable_entry(terminal::get_line(board, kPasswordLine));
  // A call that ends during the input leaves here, before the half-typed text is judged as a wrong
  // password.
  if (board.call.ending()) return;
  if (old != board.user.password.trimmed()) {
    print_line(board, colour(4) + "That was incorrect!" + colour(0));
    return;
  }
  set_default(board, DefaultOption::kPassword);
  if (board.call.ending()) return;
  new_line(board);
  print_line(board, "Password has been changed..");
}

// Option I or J: the toggle and its two-line box (the first text says the new state).
void anonymity_toggle(board::Board& board, int16_t& flag, int off_text, int on_text,
                      int remark_text, int text_colour) {
  // flag refers to the field in the user record, so the change holds at once. It must come before
  // the text is picked: for key I, a flag of 0 becomes 1 and text 26 is shown, followed by text
  // 27.
  flag = flag != 0 ? 0 : 1;
  terminal::boxed_title(board, board::ResponseText(board, flag != 0 ? on_text : off_text),
                        text_colour, 0, terminal::BoxStyle::kTopAndMiddle);
  terminal::boxed_title(board, board::ResponseText(board, remark_text), text_colour, 0,
                        terminal::BoxStyle::kMiddleAndBottom);
}

void ansi_question(board::Board& board) {
  store::UserRecord& u = board.user;
  // At this speed there is no question, and an ANSI setting left from a faster call is turned off.
  if (board.call.remote_speed == 300) {
    new_line(board);
    print_line(board, "300 BPS users can not use ANSI.");
    u.ansi = 0;
  } else {
    u.ansi = terminal::ask_yes_no(board, "Do you want ANSI graphics?", Answer::kNo) ? 1 : 0;
  }
  // Tested after both branches, so the refusal at 300 BPS clears the dependent settings just as a
  // No does.
  if (u.ansi == 0) {
    u.editor_mode = 0;
    u.clear_screens = 0;
  }
}

// Yes stores mode 6, No stores 0. Without ANSI the mode is set to 0 before the message, so an old
// mode cannot stay behind.
void editor_question(board::Board& board) {
  if (board.user.ansi != 0) {
    board.user.editor_mode =
        terminal::ask_yes_no(board, "Use a full-screen editor?", Answer::kYes) ? 6 : 0;
    return;
  }
  board.user.editor_mode = 0;
  new_line(board);
  print_line(board, "You must have ANSI emulation for the full-screen editor.");
}

// The first function reads an entry and the second judges it. The record is touched only at the
// end and only when ask_until hands back a value, so the old password stays in force until a new
// one has passed both typings.
void choose_password(board::Board& board) {
  const std::optional<std::string> chosen = terminal::ask_until(
      board,
      [&] {
        print_line(board, colour(4) + "Please choose your personal password, Max = 10 characters." +
                              colour(0));
        return printable_entry(terminal::field_input(board, {.max_length = 10}));
      },
      [&](const std::string& typed) {
        // The length is counted after printable_entry has dropped characters, so two letters and a
        // control character are still too short.
        if (typed.size() < 3)
          return refuse(colour(5) + "Passwords must be at least three characters long." +
                        colour(0));
        if (!terminal::ask_yes_no(board, "Is that correct?", Answer::kNo)) return refuse();
        new_line(board);
        print_line(board, colour(5) + "Please re-enter the password for verification." + colour(0));
        print_text(board, "   /> ");
        // Read with the same limit of ten characters and the same filter as the first typing,
        // because the comparison below is exact.
        const std::string again = printable_entry(terminal::get_line(board, kPasswordLine));
        if (again == typed) return accept();
        return refuse(colour(1) + "I am sorry, that was not correct.  Reenter your password." +
                      colour(0));
      });
  if (chosen) board.user.password = *chosen;
}

// The lines typed here are thrown away; they only give the caller a place to play the macros. An
// empty line or an abort ends the test.
void test_macros(board::Board& board) {
  terminal::show_response_range(board, 313, 316);
  while (!board.call.ending()) {
    const std::string line = terminal::get_line(
        board, {.max_length = 79, .keep_case = true, .line_break = true, .echo = Echo::kWordWrap});
    if (line.empty() || terminal::is_abort(line)) return;
  }
}

void show_macro(board::Board& board, std::string_view tag, std::string_view label,
                const store::FixedText<80>& macro) {
  new_line(board);
  print_line(board, colour(4) + std::string(tag) + colour(0) + std::string(label));
  // The conversion makes a carriage return readable as ^M instead of letting it break the line,
  // and the quotes make leading blanks visible.
  print_line(board, "\"" + macro_visible_form(macro.trimmed()) + "\"");
}

void edit_macro(board::Board& board, store::FixedText<80>& macro) {
  terminal::show_response_range(board, 281, 292);
  new_line(board);
  print_line(board, colour(0) + "Enter new macro, or hit " + colour(7) + "[RETURN]" + colour(0) +
                        " to leave unchanged. " + colour(7) + "[^X]" + colour(0) + " to erase.");
  const std::string visible = macro_visible_form(macro.trimmed());
  // The input starts with the present macro in its visible form. Converting back never lengthens a
  // text ("^M" becomes one byte), so 78 characters typed fit the 80 of the field.
  const std::string typed =
      terminal::field_input(board, {.max_length = 78, .keep_case = true, .initial_text = visible});
  // Leaves before the store, so an entry cut off by the end of the call does not replace the
  // macro.
  if (board.call.ending()) return;
  if (typed.size() > 2) macro = macro_from_visible_form(typed);
  if (terminal::ask_yes_no(board, "Do you wish to test out your macros now?", Answer::kNo))
    test_macros(board);
}

// The outer loop shows both macros, the inner one asks for keys. Only "?" goes back to the outer
// loop, so an edited macro is not listed again until then.
void macro_editor(board::Board& board) {
  while (!board.call.ending()) {
    show_macro(board, "[E]", "  Change [CTRL-E] macro:  (Currently):", board.user.macro1);
    show_macro(board, "[R]", "  Change [CTRL-R] macro:  (Currently):", board.user.macro2);
    while (true) {
      // The outer condition is not reached while the inner loop runs, so the end of the call has
      // to be tested here too.
      if (board.call.ending()) return;
      new_line(board);
      print_text(board, colour(3) + "Press  E  or  R  to change, (T)est macros, (?), (Q=Quit):" +
                            colour(0) + " ");
      const std::string key = terminal::get_key(board, KeyMode::kHotLine);
      if (key == "E") {
        edit_macro(board, board.user.macro1);
      } else if (key == "R") {
        edit_macro(board, board.user.macro2);
      } else if (key == "T") {
        test_macros(board);
      } else if (key == "?") {
        break;
      } else if (key == "Q" || terminal::is_abort(key)) {
        return;
      }
    }
  }
}

}  // namespace

std::string macro_visible_form(std::string_view macro) {
  std::string visible;
  for (const char c : macro) {
    // Where char is signed, a byte above 127 would be negative and pass the test below 27; the
    // unsigned code keeps it out.
    const auto code = static_cast<uint8_t>(c);
    if (code < 27) {
      visible += kCaret;
      visible += static_cast<char>(code + 64);
    } else {
      visible += c;
    }
  }
  return visible;
}

std::string macro_from_visible_form(std::string_view visible) {
  std::string macro;
  for (size_t i = 0; i < visible.size(); ++i) {
    if (visible[i] != kCaret) {
      macro += visible[i];
      continue;
    }
    // A '^' at the very end has no character after it; the zero stands for "no letter" and keeps
    // the index within the text.
    const char next = i + 1 < visible.size() ? store::ucase_char(visible[i + 1]) : '\0';
    if (next >= 'A' && next <= 'Z' && next != 'E' && next != 'R') {
      macro += static_cast<char>(next - 64);
      // The letter was used up by the control character: "^m" becomes the single code 77 - 64 =
      // 13. Without this step an m would follow it.
      ++i;
    } else {
      // Here the next character is not skipped and is read in its own right: "^E" becomes " E",
      // and "^^M" becomes a blank and a carriage return.
      macro += ' ';
    }
  }
  return macro;
}

// Nothing reports whether a setting changed; a caller looks at board.user afterwards, as key A
// does with the ANSI setting.
void set_default(board::Board& board, DefaultOption option) {
  switch (option) {
    case DefaultOption::kAnsi:
      ansi_question(board);
      break;
    case DefaultOption::kEditor:
      editor_question(board);
      break;
    case DefaultOption::kPassword:
      choose_password(board);
      break;
    case DefaultOption::kMacros:
      macro_editor(board);
      break;
  }
}

void user_defaults(board::Board& board) {
  draw_defaults(board);
  terminal::Menu menu{.prompt =
                          [](board::Board& b) {
                            new_line(b);
                            print_text(b, colour(0) + "Modify [" + colour(7) + " A C E P M ! I J " +
                                              colour(8) + " ? " + colour(0) + "] Q/Quit: ");
                          },
                      .key_mode = KeyMode::kHotLine,
                      .time_check = false,
                      .log_answers = false};
  menu.commands = {
      {.keys = "A",
       .run =
           [](board::Board& b) {
             set_default(b, DefaultOption::kAnsi);
             // The editor question follows only when ANSI is on now; when it is off, ansi_question
             // has already set the editor mode to 0.
             if (b.user.ansi != 0) set_default(b, DefaultOption::kEditor);
           }},
      {.keys = "C", .run = clear_screens_question},
      {.keys = "E", .run = [](board::Board& b) { set_default(b, DefaultOption::kEditor); }},
      {.keys = "P", .run = pause_question},
      {.keys = "X", .run = expert_toggle},
      {.keys = "M", .run = [](board::Board& b) { set_default(b, DefaultOption::kMacros); }},
      {.keys = "!", .run = change_password},
      {.keys = "I",
       .run = [](board::Board& b) { anonymity_toggle(b, b.user.read_anonymously, 25, 26, 27, 4); }},
      {.keys = "J",
       .run = [](board::Board& b) { anonymity_toggle(b, b.user.hide_readers, 28, 29, 30, 5); }},
      {.keys = "?", .run = draw_defaults},
      {.keys = "Q", .run = [] { return Flow::kLeave; }},
  };
  // The sysop's F1 (or a ';') leaves the defaults too.
  menu.otherwise = [](board::Board&, std::string_view key) {
    return terminal::is_abort(key) ? Flow::kLeave : Flow::kStay;
  };
  terminal::run_menu(board, menu);
}

}  // namespace tw::users
