/*
 * Takes a new caller from the new-user password to a stored account. register_new_user drives the
 * steps: the questions fill the current record in memory, the review menu lets the caller redo
 * them, then come the account password, the name list and the letter to the sysop. An account
 * number is reserved in memory before the letter and given back if the letter fails. The record
 * and the counters are written only after all of that. A step that fails ends the call, and the
 * driver tests for this before it goes on.
 */
#include "users/registration.h"

#include <optional>
#include <string>

#include "board/board.h"
#include "board/store_access.h"
#include "platform/core/runtime_error.h"
#include "platform/pc/pc.h"
#include "store/kit/text_case.h"
#include "store/system/counters_file.h"
#include "store/system/file_name_table.h"
#include "store/system/response_text.h"
#include "store/users/user_file.h"
#include "terminal/colour_codes.h"
#include "terminal/command_loop.h"
#include "terminal/input_line.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/response_range.h"
#include "terminal/text_display.h"
#include "terminal/titles.h"
#include "users/typed_text.h"
#include "users/user_defaults.h"

namespace tw::users {

using terminal::accept;
using terminal::BoxStyle;
using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;
using terminal::refuse;

namespace {

// The name, first name, phone and birthdate answers all come through here. keep_case stays false,
// so they arrive upper-cased, and tests such as the one for OFF rely on that.
std::string field(board::Board& board, int max_length) {
  return printable_entry(terminal::field_input(board, {.max_length = max_length}));
}

void log_event(board::Board& board, const std::string& text) {
  board.activity.append("\r" + colour(4) + text + colour(0));
}

// The new-user password, when one is set. False when the call is to end.
bool new_user_password_passed(board::Board& board, std::string_view password) {
  terminal::clear_screen(board, board.user.clear_screens);
  if (board.user.ansi != 0) terminal::goto_xy(board, 9, 1);
  terminal::boxed_title(board, board::ResponseText(board, 31), 7, 6, BoxStyle::kTopAndMiddle);
  terminal::boxed_title(board, board::ResponseText(board, 32), 7, 6, BoxStyle::kMiddleAndBottom);
  new_line(board);
  // Upper-cased so that the case in which the password was configured makes no difference to the
  // comparison.
  const std::string wanted = store::ucase(password);
  // Kept outside the check so that the count lasts from one round of ask_until to the next.
  int wrong = 0;
  const std::optional<std::string> passed = terminal::ask_until(
      board,
      [&] {
        print_text(board, "Password: ");
        return printable_entry(terminal::get_line(
            board, {.max_length = 12, .line_break = true, .echo = terminal::Echo::kPassword}));
      },
      [&](const std::string& typed) {
        // Enter alone or a single character asks again without using up one of the three tries.
        if (typed.size() <= 1) return refuse();
        if (typed == "OFF" || typed == "BYE") {
          // With the call ending, ask_until gives back nothing, so the refusal returned here asks
          // no further question and the function returns false.
          board.call.end_call(board::CallEnd::kLoggedOff);
          return refuse();
        }
        if (typed == wanted) return accept();
        // Written here rather than as the refusal: the third one ends the call after it.
        new_line(board);
        print_line(board, colour(2) + "Sorry, that was incorrect." + colour(0));
        log_event(board, "LOGON (newuser): INCORRECT Newuser Password");
        // The first and second wrong entries only ask again; the third makes the count 3 and ends
        // the call.
        if (++wrong >= 3) {
          print_line(board, colour(2) + "Too many attempts.." + colour(0));
          board.call.end_call(board::CallEnd::kTurnedAway);
        }
        return refuse();
      });
  if (!passed) return false;
  new_line(board);
  terminal::boxed_title(board, "That was correct.", 7, 5, BoxStyle::kWhole);
  return true;
}

// Used for the first asking and again from the review menu. When the call ends during the
// question, the name already held is left alone.
void ask_name(board::Board& board, bool aliases) {
  const std::optional<std::string> name = terminal::ask_until(
      board,
      [&] {
        if (aliases)
          print_line(board, "Enter your " + colour(4) + "complete name" + colour(0) + " or " +
                                colour(4) + "alias" + colour(0) + ".");
        else
          print_line(board, "Enter your " + colour(4) + "complete REAL name" + colour(0) + ".");
        return field(board, 30);
      },
      [&](const std::string& typed) {
        // Tested before the length, since OFF has only three letters and would otherwise be
        // refused as too short.
        if (typed == "OFF") {
          board.call.end_call(board::CallEnd::kLoggedOff);
          return refuse();
        }
        if (typed.size() < 4) return refuse("Names must be at least four characters long.");
        if (typed.find('*') != std::string::npos)
          return refuse(colour(4) + "No asterisks allowed in names." + colour(0));
        // Only two spaces in a row are refused; single spaces may occur more than once, so "A B C"
        // passes.
        if (typed.find("  ") != std::string::npos)
          return refuse(colour(4) + "Only ONE space allowed in names." + colour(0));
        if (board::find_user(board, typed) != 0) return refuse("Sorry, that name is taken.");
        return accept();
      });
  if (!name) return;
  // The name is kept in two forms: upper-cased in the record, which the name list is compared
  // with, and in proper case for the call, which the review screen shows and macro1 receives.
  board.user.name = *name;
  board.call.user_name = store::ProperCase(*name);
}

// One record field serves two questions. With aliases allowed, first_name holds the real first
// name; without them it holds the city and state. draw_review chooses its label by the same flag,
// so the two must change together.
void ask_first_name(board::Board& board, bool aliases) {
  const std::optional<std::string> answer = terminal::ask_until(
      board,
      [&] {
        if (aliases)
          print_line(board, "Enter your real " + colour(4) + "first name" + colour(0) + ".");
        else
          print_line(board,
                     "What " + colour(4) + "city and state" + colour(0) + " are you calling from?");
        return field(board, 30);
      },
      [](const std::string& typed) {
        return typed.size() < 3 ? refuse("Responses must be at least three characters long.")
                                : accept();
      });
  if (answer) board.user.first_name = store::ProperCase(*answer);
}

// The length is tested first, which keeps the indexes 3 and 7 in range. Beyond that only the two
// dashes are looked at, not whether the rest are digits.
bool phone_form(const std::string& phone) {
  return phone.size() == 12 && phone[3] == '-' && phone[7] == '-';
}

void ask_phone(board::Board& board) {
  const std::optional<std::string> phone = terminal::ask_until(
      board,
      [&] {
        print_line(board, "Enter your " + colour(4) + "voice telephone number" + colour(0) +
                              " in the form");
        print_line(board, "      ###-###-####");
        return field(board, 12);
      },
      [](const std::string& typed) {
        return phone_form(typed) ? accept()
                                 : refuse("Phone numbers must be typed in the correct form.");
      });
  if (phone) board.user.phone = *phone;
}

// In 09/11/69 the parts start at 0, 3 and 6, giving 09, 11 and 69, and each must have a value
// other than 0. The length test comes first so that the fixed positions exist.
bool birthdate_form(const std::string& date) {
  return date.size() == 8 && date[2] == '/' && date[5] == '/' &&
         numeric_value(date.substr(0, 2)) != 0 && numeric_value(date.substr(3, 2)) != 0 &&
         numeric_value(date.substr(6, 2)) != 0;
}

void ask_birthdate(board::Board& board) {
  const std::optional<std::string> date = terminal::ask_until(
      board,
      [&] {
        print_line(board, "Enter your " + colour(4) + "birthdate" + colour(0) +
                              " (month, day, year) in the form");
        print_line(board, "      09/11/69    (Month=9, Day=11, Year=1969)");
        return field(board, 8);
      },
      [](std::string& typed) {
        // Changes the answer in place, so the padded form is what gets stored. Only one zero is
        // put in front: 9/11/69 becomes 09/11/69 and passes, while 9/1/69 becomes 09/1/69, still
        // one short, and is refused.
        if (typed.size() < 8) typed = "0" + typed;  // 9/11/69 for 09/11/69
        return birthdate_form(typed) ? accept()
                                     : refuse("Birthdates must be typed in the correct form.");
      });
  if (date) board.user.birthdate = *date;
}

void review_line(board::Board& board, char letter, std::string_view label,
                 const std::string& value) {
  print_line(board, colour(7) + " " + colour(8) + " " + letter + " " + colour(7) +
                        std::string(label) + colour(5) + "  " + value + colour(0));
}

// Serves as the menu's prompt and reads the record and the call afresh whenever it is drawn, so a
// field just changed appears with its new value.
void draw_review(board::Board& board, bool aliases) {
  const store::UserRecord& u = board.user;
  new_line(board);
  print_line(board, colour(5) + "You may change any field, from 1 to 5." + colour(0));
  new_line(board);
  review_line(board, 'N', " Your complete name is: ", board.call.user_name);
  review_line(board, 'F', aliases ? "  Your real first name: " : "  You are calling from: ",
              u.first_name.trimmed());
  review_line(board, 'T', "Voice telephone number: ", u.phone.str());
  review_line(board, 'B', " Your date of birth is: ", u.birthdate.str());
  review_line(board, 'A', "  ANSI/VT100 emulation: ", u.ansi != 0 ? "Enabled" : "Disabled");
  review_line(board, 'E', "Use full screen editor: ", u.editor_mode != 0 ? "Yes, will use." : "No");
  new_line(board);
  print_text(board, colour(1) + "Enter field, type [Y] if everything is OK:" + colour(0) + " ");
}

// The review screen until Y. False when the call ended.
bool review(board::Board& board, bool aliases) {
  // run_menu returns both after Y and when the call ends; only Y sets this flag, which tells the
  // two apart.
  bool confirmed = false;
  terminal::Menu menu{.prompt = [aliases](board::Board& b) { draw_review(b, aliases); },
                      .key_mode = terminal::KeyMode::kHotLine,
                      .time_check = false,
                      .log_answers = false};
  // The change keys run the same functions as the first round of questions, so a corrected answer
  // has to pass the same checks.
  menu.commands = {
      {.keys = "Y",
       .run =
           [&confirmed] {
             confirmed = true;
             return terminal::Flow::kLeave;
           }},
      {.keys = "N", .run = [aliases](board::Board& b) { ask_name(b, aliases); }},
      {.keys = "F", .run = [aliases](board::Board& b) { ask_first_name(b, aliases); }},
      {.keys = "T", .run = ask_phone},
      {.keys = "B", .run = ask_birthdate},
      {.keys = "A", .run = [](board::Board& b) { set_default(b, DefaultOption::kAnsi); }},
      {.keys = "E", .run = [](board::Board& b) { set_default(b, DefaultOption::kEditor); }},
  };
  terminal::run_menu(board, menu);
  return confirmed;
}

// The line of HATELIST.TXT that refuses the name, if any; lines holding ';' and blank lines
// are remarks.
std::optional<std::string> hated(board::Board& board, const std::string& path,
                                 const std::string& name) {
  platform::DosFile file = board.pc.dos().open(path, platform::OpenMode::kInput);
  while (const std::optional<std::string> line = file.read_line()) {
    if (line->find(';') != std::string::npos) continue;
    const size_t first = line->find_first_not_of(" \t\r");
    // An empty word would be found in every name, so a blank line that got past here would refuse
    // everybody.
    if (first == std::string::npos) continue;
    const size_t last = line->find_last_not_of(" \t\r");
    // Cuts off blanks and a trailing carriage return: in "  bad \r" first is 2 and last is 4, so
    // three characters are taken and become BAD. Upper case is needed because the name is held
    // that way.
    const std::string word = store::ucase(line->substr(first, last - first + 1));
    // A match anywhere inside the name counts, so the word BAD also refuses SINBAD.
    if (name.find(word) != std::string::npos) return word;
  }
  return std::nullopt;
}

// False when the name is refused (the call then ends).
bool hate_list_passed(board::Board& board) {
  const std::string path = board.config.text_directory + "HATELIST.TXT";
  // With no list or an empty one nobody is refused, and the file is not opened.
  if (board.pc.dos().file_size(path) == 0) return true;
  new_line(board);
  print_text(board, colour(1) + "Please wait .. " + colour(0));
  const std::string name = board.user.name.trimmed();
  if (hated(board, path, name)) {
    print_line(board, colour(8) + " WHOOPS! " + colour(0));
    terminal::show_named_file(board, "HATE_BYE");
    log_event(board, "LOGON (newuser): HATED-USER refused: [" + name + "]");
    board.call.end_call(board::CallEnd::kTurnedAway);
    return false;
  }
  // "Please wait .. " takes 15 columns, as the colour codes fill none; a change to that text must
  // change this number too.
  terminal::cursor_left(board, 15, true);
  return true;
}

// The fields of a new account that are not blank or 0, as the record registration started from
// has them; page_length, macro2 and the ANSI choice are what the logon and the questions left in
// the current record.
void fill_new_record(board::Board& board, int16_t new_user_points) {
  // Runs after the account number is set, because the page length below depends on it, and before
  // the record is written.
  store::UserRecord& u = board.user;
  u.last_speed = board::speed_as_number(board.call.remote_speed);
  // Replaces the macro1 carried over at the start of registration.
  u.macro1 = board.call.user_name;
  u.last_call = "Never";
  u.clear_screens = 1;
  u.file_points = new_user_points;
  u.long_descriptions = 1;
  // At the local console the page follows the screen, so 25 rows give a length of 20. Remote
  // callers and account 1 keep the length they already have.
  if (!board.call.remote() && board.call.account_number > 1)
    u.page_length = static_cast<int16_t>(board.call.text_rows - 5);
}

}  // namespace

void register_new_user(board::Board& board, std::string_view new_user_password,
                       int16_t new_user_level, int16_t new_user_points) {
  // A new account starts from a clean record: whatever a sysop peek loaded into the current
  // record belongs to someone else. Only what the logon set for this call carries over.
  store::UserRecord fresh;
  fresh.page_length = board.user.page_length;
  fresh.ansi = board.user.ansi;
  fresh.macro1 = board.user.macro1.str();
  fresh.macro2 = board.user.macro2.str();
  board.user = fresh;
  board.user.mail_sent = 0;
  // The current record now belongs to the new account, no longer to a user being peeked at.
  board.call.peek_record = false;
  new_line(board);

  // A user file of 32767 accounts has no number left for another one unless a deleted account
  // can be reused: registration is then closed, as a new-user password of kRegistrationClosed
  // closes it.
  const bool full =
      board.counters.user_count >= INT16_MAX && board::find_user(board, store::kDeletedName) == 0;
  if (new_user_password == store::kRegistrationClosed || full) {
    terminal::boxed_title(board, "Sorry, no new users are allowed onto this system!", 7, 6,
                          BoxStyle::kWhole);
    board.call.end_call(board::CallEnd::kTurnedAway);
    return;
  }
  if (new_user_password != store::kNoPassword &&
      !new_user_password_passed(board, new_user_password))
    return;
  // No account belongs to the caller while the questions run; the number is set just before the
  // letter and returns to 0 if that fails.
  board.call.account_number = 0;

  const bool aliases = board.config.has_option('H');
  ask_name(board, aliases);
  ask_first_name(board, aliases);
  ask_phone(board);
  ask_birthdate(board);
  // One test is enough for the four questions: once the call is ending, ask_until gives nothing
  // and each of them leaves its field as it was.
  if (board.call.ending()) return;
  set_default(board, DefaultOption::kAnsi);
  set_default(board, DefaultOption::kEditor);
  if (!review(board, aliases)) return;
  terminal::show_file(board, board.config.text_directory + "NEWUSER.TXT", terminal::kNoAbort);
  set_default(board, DefaultOption::kPassword);
  // The list is consulted this late because the review can still change the name. The ending test
  // comes first so that a caller who has gone is not checked.
  if (board.call.ending() || !hate_list_passed(board)) return;

  store::SystemCounters& counters = board.counters;
  // A deleted account's number is used before the file grows. With 40 accounts and number 12
  // deleted, the new one gets 12 and the count stays 40; with none deleted, count and number both
  // become 41. The closed-registration test above keeps the increment within int16_t.
  int16_t number = board::find_user(board, store::kDeletedName);
  const bool grew = number == 0;
  if (grew) {
    ++counters.user_count;
    number = counters.user_count;
  }
  store::UserRecord& u = board.user;
  board.call.account_number = number;
  // The first account on the board gets level 99 and reads response texts instead of writing a
  // letter. The count is 1 here either because it has just grown from 0 or because the only
  // account was deleted and is being reused.
  if (counters.user_count <= 1) {
    u.security_level = 99;
    u.mail_sent = 1;
    terminal::show_response_range(board, 356, 359);
  } else {
    const LetterOutcome letter = write_registration_letter(board);
    if (letter != LetterOutcome::kSent) {
      if (letter == LetterOutcome::kHungUp)
        log_event(board, "LOGON (newuser): User hung up: [" + u.name.trimmed() + "]");
      // Takes back the reservation, and only if the count was raised: a reused number never
      // changed it. The counters have not been saved yet, so correcting them in memory is enough.
      if (grew) --counters.user_count;
      board.call.account_number = 0;
      // After a hang-up the call is already ending and keeps its own reason; a letter that could
      // not be stored leaves it open, so it is ended here.
      if (!board.call.ending()) board.call.end_call(board::CallEnd::kTurnedAway);
      return;
    }
    u.security_level = new_user_level;
  }

  new_line(board);
  print_line(board, colour(5) + "Your account number is: " + colour(4) + " " +
                        std::to_string(number) + colour(0));
  print_line(board, "      " + colour(5) + "Your password is:  " + colour(4) +
                        u.password.trimmed() + colour(0));
  new_line(board);
  print_text(board, "    " + colour(7) + " Write that down! " + colour(0));

  fill_new_record(board, new_user_points);
  // The record goes out before the counters, so a raised user count is not saved ahead of the
  // account it covers.
  board::write_user(board, number, u);
  board::save_counters(board);
  board.call.index_rebuild_due = 1;
  new_line(board);
  terminal::press_return(board);
  // Both tests are needed: a reused number 1 on a board with more accounts is not the first
  // registration and skips these texts.
  if (number == 1 && counters.user_count <= 1) {
    terminal::show_response_range(board, 349, 354);
    terminal::press_return(board);
  }
}

}  // namespace tw::users
