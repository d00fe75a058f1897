#include "users/registration.h"

#include <optional>
#include <string>

#include "board/board.h"
#include "board/counters_file.h"
#include "board/file_name_table.h"
#include "board/response_text.h"
#include "board/text_case.h"
#include "board/user_file.h"
#include "platform/core/runtime_error.h"
#include "platform/pc/pc.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/input_line.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/response_range.h"
#include "terminal/text_display.h"
#include "users/typed_text.h"
#include "users/user_defaults.h"

namespace tw::users {

using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

std::string field(board::Board& board, int max_length) {
  return printable_entry(terminal::field_input(board, max_length, 0, ""));
}

void log_event(board::Board& board, const std::string& text) {
  board.activity.append("\r" + colour(4) + text + colour(0));
}

// The new-user password, when one is set. False when the call is to end.
bool new_user_password_passed(board::Board& board, std::string_view password) {
  terminal::clear_screen(board, board.user.clear_screens);
  if (board.user.ansi != 0) terminal::goto_xy(board, 9, 1);
  terminal::boxed_title(board, board::ResponseText(board, 31), 7, 6, 1);
  terminal::boxed_title(board, board::ResponseText(board, 32), 7, 6, 3);
  new_line(board);
  const std::string wanted = board::ucase(password);
  int wrong = 0;
  while (!board.call.ending()) {
    new_line(board);
    print_text(board, "Password: ");
    const std::string typed =
        printable_entry(terminal::get_line(board, 12, 0, 1, terminal::kEchoPassword, ""));
    if (board.call.ending()) break;
    if (typed.size() <= 1) continue;
    if (typed == "OFF" || typed == "BYE") {
      board.call.call_ending = -1;
      break;
    }
    if (typed == wanted) break;
    new_line(board);
    print_line(board, colour(2) + "Sorry, that was incorrect." + colour(0));
    log_event(board, "LOGON (newuser): INCORRECT Newuser Password");
    if (++wrong >= 3) {
      print_line(board, colour(2) + "Too many attempts.." + colour(0));
      board.call.call_ending = -1;
    }
  }
  if (board.call.ending()) return false;
  new_line(board);
  terminal::boxed_title(board, "That was correct.", 7, 5, 0);
  return true;
}

void ask_name(board::Board& board, bool aliases) {
  while (!board.call.ending()) {
    new_line(board);
    if (aliases)
      print_line(board, "Enter your " + colour(4) + "complete name" + colour(0) + " or " +
                            colour(4) + "alias" + colour(0) + ".");
    else
      print_line(board, "Enter your " + colour(4) + "complete REAL name" + colour(0) + ".");
    const std::string name = field(board, 30);
    if (board.call.ending()) return;
    if (name == "OFF") {
      board.call.call_ending = -1;
      return;
    }
    std::optional<std::string> refusal;
    if (name.size() < 4)
      refusal = "Names must be at least four characters long.";
    else if (name.find('*') != std::string::npos)
      refusal = colour(4) + "No asterisks allowed in names." + colour(0);
    else if (name.find("  ") != std::string::npos)
      refusal = colour(4) + "Only ONE space allowed in names." + colour(0);
    else if (board::find_user(board, name) != 0)
      refusal = "Sorry, that name is taken.";
    if (refusal) {
      new_line(board);
      print_line(board, *refusal);
      continue;
    }
    board.user.name = name;
    board.call.user_name = board::ProperCase(name);
    return;
  }
}

void ask_first_name(board::Board& board, bool aliases) {
  while (!board.call.ending()) {
    new_line(board);
    if (aliases)
      print_line(board, "Enter your real " + colour(4) + "first name" + colour(0) + ".");
    else
      print_line(board,
                 "What " + colour(4) + "city and state" + colour(0) + " are you calling from?");
    const std::string answer = field(board, 30);
    if (board.call.ending()) return;
    if (answer.size() < 3) {
      new_line(board);
      print_line(board, "Responses must be at least three characters long.");
      continue;
    }
    board.user.first_name = board::ProperCase(answer);
    return;
  }
}

bool phone_form(const std::string& phone) {
  return phone.size() == 12 && phone[3] == '-' && phone[7] == '-';
}

void ask_phone(board::Board& board) {
  while (!board.call.ending()) {
    new_line(board);
    print_line(board,
               "Enter your " + colour(4) + "voice telephone number" + colour(0) + " in the form");
    print_line(board, "      ###-###-####");
    const std::string phone = field(board, 12);
    if (board.call.ending()) return;
    if (phone_form(phone)) {
      board.user.phone = phone;
      return;
    }
    new_line(board);
    print_line(board, "Phone numbers must be typed in the correct form.");
  }
}

bool birthdate_form(const std::string& date) {
  return date.size() == 8 && date[2] == '/' && date[5] == '/' &&
         numeric_value(date.substr(0, 2)) != 0 && numeric_value(date.substr(3, 2)) != 0 &&
         numeric_value(date.substr(6, 2)) != 0;
}

void ask_birthdate(board::Board& board) {
  while (!board.call.ending()) {
    new_line(board);
    print_line(board, "Enter your " + colour(4) + "birthdate" + colour(0) +
                          " (month, day, year) in the form");
    print_line(board, "      09/11/69    (Month=9, Day=11, Year=1969)");
    std::string date = field(board, 8);
    if (board.call.ending()) return;
    if (date.size() < 8) date = "0" + date;
    if (birthdate_form(date)) {
      board.user.birthdate = date;
      return;
    }
    new_line(board);
    print_line(board, "Birthdates must be typed in the correct form.");
  }
}

void review_line(board::Board& board, char letter, std::string_view label,
                 const std::string& value) {
  print_line(board, colour(7) + " " + colour(8) + " " + letter + " " + colour(7) +
                        std::string(label) + colour(5) + "  " + value + colour(0));
}

// The review screen until Y. False when the call ended.
bool review(board::Board& board, bool aliases) {
  while (!board.call.ending()) {
    const board::UserRecord& u = board.user;
    new_line(board);
    print_line(board, colour(5) + "You may change any field, from 1 to 5." + colour(0));
    new_line(board);
    review_line(board, 'N', " Your complete name is: ", board.call.user_name);
    review_line(board, 'F', aliases ? "  Your real first name: " : "  You are calling from: ",
                u.first_name.trimmed());
    review_line(board, 'T', "Voice telephone number: ", u.phone.str());
    review_line(board, 'B', " Your date of birth is: ", u.birthdate.str());
    review_line(board, 'A', "  ANSI/VT100 emulation: ", u.ansi != 0 ? "Enabled" : "Disabled");
    review_line(board, 'E',
                "Use full screen editor: ", u.editor_mode != 0 ? "Yes, will use." : "No");
    new_line(board);
    print_text(board, colour(1) + "Enter field, type [Y] if everything is OK:" + colour(0) + " ");
    const std::string key = terminal::get_key(board, terminal::kKeyHotLine);
    if (board.call.ending()) return false;
    if (key == "Y") return true;
    if (key == "N") ask_name(board, aliases);
    if (key == "F") ask_first_name(board, aliases);
    if (key == "T") ask_phone(board);
    if (key == "B") ask_birthdate(board);
    if (key == "A") set_default(board, 'A');
    if (key == "E") set_default(board, 'F');
  }
  return false;
}

// The line of HATELIST.TXT that refuses the name, if any; lines holding ';' and blank lines
// are remarks.
std::optional<std::string> hated(board::Board& board, const std::string& path,
                                 const std::string& name) {
  platform::DosFile file = board.pc.dos().open(path, platform::OpenMode::kInput);
  while (const std::optional<std::string> line = file.read_line()) {
    if (line->find(';') != std::string::npos) continue;
    const size_t first = line->find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    const size_t last = line->find_last_not_of(" \t\r");
    const std::string word = board::ucase(line->substr(first, last - first + 1));
    if (name.find(word) != std::string::npos) return word;
  }
  return std::nullopt;
}

// False when the name is refused (the call then ends).
bool hate_list_passed(board::Board& board) {
  const std::string path = board.config.text_directory + "HATELIST.TXT";
  if (board.pc.dos().file_size(path) == 0) return true;
  new_line(board);
  print_text(board, colour(1) + "Please wait .. " + colour(0));
  const std::string name = board.user.name.trimmed();
  if (hated(board, path, name)) {
    print_line(board, colour(8) + " WHOOPS! " + colour(0));
    terminal::show_named_file(board, "HATE_BYE");
    log_event(board, "LOGON (newuser): HATED-USER refused: [" + name + "]");
    board.call.call_ending = -1;
    return false;
  }
  terminal::cursor_left(board, 15, true);
  return true;
}

// The fields a new account starts with; page_length, macro2 and the ANSI choice are what the
// logon and the questions left in the current record.
void fill_new_record(board::Board& board, int16_t new_user_points) {
  board::UserRecord& u = board.user;
  u.last_speed = board.call.connect_speed;
  u.macro1 = board.call.user_name;
  u.last_call = "Never";
  u.mail_waiting = "";
  u.restrictions = "";
  u.notices = "";
  u.clear_screens = 1;
  u.calls = 0;
  u.last_caller_number = 0;
  u.message_mark = 0;
  u.file_mark = 0;
  u.posts = 0;
  u.upload_kbytes = 0;
  u.download_kbytes = 0;
  u.uploads = 0;
  u.downloads = 0;
  u.sub_stamp = 0;
  u.mail_received = 0;
  u.expert = 0;
  u.hack_count = 0;
  u.file_points = new_user_points;
  u.long_descriptions = 1;
  if (!board.call.remote() && board.call.account_number > 1)
    u.page_length = static_cast<int16_t>(board.call.text_rows - 5);
}

}  // namespace

void register_new_user(board::Board& board, std::string_view new_user_password,
                       int16_t new_user_level, int16_t new_user_points) {
  // A new account starts from a clean record: whatever a sysop peek loaded into the current
  // record belongs to someone else. Only what the logon set for this call carries over.
  board::UserRecord fresh;
  fresh.page_length = board.user.page_length;
  fresh.ansi = board.user.ansi;
  fresh.macro1 = board.user.macro1.str();
  fresh.macro2 = board.user.macro2.str();
  board.user = fresh;
  board.user.mail_sent = 0;
  board.user.hack_count = 1;
  new_line(board);

  // A user file of 32767 accounts has no number left for another one unless a deleted account
  // can be reused: registration is then closed, as it is for "*=*".
  const bool full = board.counters.user_count >= INT16_MAX && board::find_user(board, "*-*") == 0;
  if (new_user_password == "*=*" || full) {
    terminal::boxed_title(board, "Sorry, no new users are allowed onto this system!", 7, 6, 0);
    board.call.call_ending = -1;
    return;
  }
  if (new_user_password != "*-*" && !new_user_password_passed(board, new_user_password)) return;
  board.call.account_number = 0;

  const bool aliases = board.config.has_option('H');
  ask_name(board, aliases);
  ask_first_name(board, aliases);
  ask_phone(board);
  ask_birthdate(board);
  if (board.call.ending()) return;
  set_default(board, 'A');
  set_default(board, 'F');
  if (!review(board, aliases)) return;
  terminal::show_file(board, board.config.text_directory + "NEWUSER.TXT", terminal::kNoAbort);
  set_default(board, 'P');
  if (board.call.ending() || !hate_list_passed(board)) return;

  board::SystemCounters& counters = board.counters;
  int16_t number = board::find_user(board, "*-*");
  const bool grew = number == 0;
  if (grew) {
    ++counters.user_count;
    number = counters.user_count;
  }
  board::UserRecord& u = board.user;
  board.call.account_number = number;
  if (counters.user_count <= 1) {
    u.security_level = 99;
    u.mail_sent = 1;
    terminal::show_response_range(board, 356, 359);
  } else {
    const LetterOutcome letter = write_registration_letter(board);
    if (letter != LetterOutcome::kSent) {
      if (letter == LetterOutcome::kHungUp)
        log_event(board, "LOGON (newuser): User hung up: [" + u.name.trimmed() + "]");
      if (grew) --counters.user_count;
      board.call.account_number = 0;
      board.call.call_ending = -1;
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
  board::write_user(board, number, u);
  board::save_counters(board);
  board.call.index_rebuild_due = 1;
  new_line(board);
  terminal::press_return(board);
  if (number == 1 && counters.user_count <= 1) {
    terminal::show_response_range(board, 349, 354);
    terminal::press_return(board);
  }
}

}  // namespace tw::users
