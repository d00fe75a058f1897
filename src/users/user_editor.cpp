/*
 * Shows one account to the sysop and changes it field by field. edit_user loads the record into
 * board.work, the commands change it there, and one Editing value, shared by reference, keeps
 * track of what has to happen at the end. leave then writes the work copy back in one step if
 * anything changed. Deleting the account and emptying its mailbox act at once instead, because the
 * letters must be freed together with the mailbox. board.work is shared with the hot-key menu, so
 * the record is read again when that menu has used it.
 */
#include "users/user_editor.h"

#include <string>

#include "board/board.h"
#include "board/store_access.h"
#include "platform/pc/pc.h"
#include "store/kit/number_text.h"
#include "store/kit/time_helpers.h"
#include "store/mail/mail_file.h"
#include "store/users/user_file.h"
#include "terminal/colour_codes.h"
#include "terminal/command_loop.h"
#include "terminal/input_keys.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "terminal/titles.h"
#include "users/typed_text.h"

namespace tw::users {

using store::signed_form;
using terminal::colour;
using terminal::Flow;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

// The state of one editing session. It lives in edit_user, and the menu's commands hold references
// to it, so it has to outlast the menu loop.
struct Editing {
  int32_t account = 0;
  bool own = false;  // the caller's own account (from the hot-key menu)
  // Decides in leave whether the record is written at all. A command that alters the work copy and
  // wants it saved must set this.
  bool changed = false;
  // Set for a new name and for a deletion, the two changes the name index must follow. leave looks
  // at it only when changed is set too.
  bool renamed = false;
};

// An abort comes back as a single byte 1. The length tests of the text fields turn it away, and
// in_range refuses it because it holds no number.
std::string field(board::Board& board, int max_length) {
  return printable_entry(terminal::field_input(board, {.max_length = max_length}));
}

// More than a message: it marks the work copy for saving. A field stored without this call would
// be dropped on leaving unless another change set the flag.
void changed_message(board::Board& board, Editing& e, const std::string& text) {
  new_line(board);
  print_line(board, colour(4) + text + colour(0));
  e.changed = true;
}

// A number typed for a limit: "0", or a value from 1 to most (so "00" and "-5" are refused).
bool in_range(const std::string& answer, long most) {
  // Zero is matched as text because numeric_value_rounded also gives 0 for an empty or non-numeric
  // answer, and such an answer must not set a limit to 0.
  if (answer == "0") return true;
  const long value = numeric_value_rounded(answer);
  return value > 0 && value <= most;
}

void item(board::Board& board, const std::string& left, int column, const std::string& right) {
  print_text(board, left);
  terminal::tab_to(board, column);
  print_line(board, right);
}

// Draws the work copy, not the file, so changes not yet saved are shown when "?" calls it again.
void show_screen(board::Board& board, const Editing& e) {
  store::UserRecord& w = board.work;
  const auto label = [](std::string_view text, const std::string& value) {
    return colour(5) + std::string(text) + colour(0) + value;
  };
  const auto stat = [](std::string_view text, int64_t value) {
    return colour(3) + std::string(text) + colour(0) + signed_form(value);
  };
  new_line(board);
  terminal::centred_line(board, " Editing account #" + std::to_string(e.account) + " ", 7);
  new_line(board);
  const std::string today = store::DateStamp(board.pc.clock()).substr(0, 12);
  // Seconds counted on an earlier day must not show as today's; the first 12 characters of both
  // stamps are compared. The zero stays in the work copy and reaches the file only when the record
  // is saved for another change.
  if (w.last_call.str().substr(0, 12) != today) w.seconds_today = 0;
  // The columns differ so that the colons on the right line up: column plus label length is 63 on
  // each line, as in 52 + 11 for "# of calls:" and 49 + 14 for "Time on today:".
  item(board, label("(1)  User's name:  ", w.name.trimmed()), 52, stat("# of calls:", w.calls));
  item(board, label("(2)  Telephone #:  ", w.phone.str()), 51,
       stat("Last call #:", w.last_caller_number));
  // Ten x's whatever the length, so the screen gives away neither the password nor its size; a
  // blank password shows as nothing.
  item(board, label("(3)     Password:  ", w.password.blank() ? "" : std::string(10, 'x')), 52,
       stat("# of posts:", w.posts));
  item(board, label("(4)   First name:  ", w.first_name.trimmed()), 52,
       stat("# upload K:", w.upload_kbytes));
  item(board, label("(5) Security lvl: ", signed_form(w.security_level)), 50,
       stat("# download K:", w.download_kbytes));
  // The mailbox is one text of entries of equal width, so its length divided by that width is the
  // number of letters waiting.
  item(board, label("(6)    Birthdate:  ", w.birthdate.trimmed()), 50,
       stat("Mail waiting:",
            static_cast<int64_t>(w.mail_waiting.trimmed().size() / store::kLetterEntryWidth)));
  item(board, label("(7) DL/File pts.: ", signed_form(w.file_points)), 51,
       stat("# mail sent:", w.mail_sent));
  item(board,
       label("(8)Max calls/day: ",
             signed_form(w.max_calls_per_day) + (w.max_calls_per_day == 0 ? " [no limit]" : "")),
       50, stat("# mail rec'd:", w.mail_received));
  // The record counts today's time in seconds; the division drops the rest, so 119 seconds show as
  // 1 minute.
  item(board,
       label("(9) Max time/day: ",
             signed_form(w.max_minutes_per_day) +
                 (w.max_minutes_per_day == 0 ? " [no special limits]" : " mins.")),
       49, stat("Time on today:", w.seconds_today / 60) + " min");
  print_line(board, label("(R) Restrictions:  ", w.restrictions.str()));
  print_line(board, label("    Last call on:  ", w.last_call.trimmed()));
}

void new_name(board::Board& board, Editing& e) {
  new_line(board);
  print_line(board, "Enter new name for this user.");
  const std::string name = field(board, 30);
  // A name of three characters or fewer leaves the old one in place without a message. An asterisk
  // is refused because the user list skips names that hold one.
  if (name.size() <= 3 || name.find('*') != std::string::npos || terminal::is_abort(name)) return;
  if (board::find_user(board, name) != 0) {
    new_line(board);
    print_line(board, colour(4) + "Name already exists." + colour(0));
    return;
  }
  board.work.name = name;
  e.renamed = true;
  changed_message(board, e, "Name changed.");
  // The name used during this call is kept apart from the record, so for the caller's own account
  // it has to change here as well.
  if (e.own) board.call.user_name = store::ProperCase(name);
}

// The fields 5, 7, 8 and 9: a number from 0 to its most, typed into a field of its width.
struct NumberField {
  char key;
  std::string_view question;  // a line, or with a line break ('\n') a line and a prompt after it
  // Matches the digits of most (2 for 99, 4 for 1440). A higher most may need a wider field, or it
  // cannot be typed.
  int width;
  long most;
  // Narrows the value to the type of the record's field. Nothing is lost because in_range has held
  // the value to most first; a raised most must still fit the type.
  void (*store)(store::UserRecord& record, long value);
  std::string_view changed;  // followed by the answer
};

// An entry added here also needs its key in the menu's list of digits in edit_user, or it is never
// reached.
constexpr NumberField kNumberFields[] = {
    {'5', "Choose a new security level for this\nuser.  [0-99]:  ", 2, 99,
     [](store::UserRecord& w, long v) { w.security_level = static_cast<int16_t>(v); },
     "Level changed to: "},
    {'7', "Choose enter # of FILEPOINTS for this user.  [0-9999]:  ", 4, 9999,
     [](store::UserRecord& w, long v) { w.file_points = static_cast<int32_t>(v); },
     "# of points given: "},
    {'8', "Enter maximum number of calls per day.  [0-999], 0=No limit..", 3, 999,
     [](store::UserRecord& w, long v) { w.max_calls_per_day = static_cast<int16_t>(v); },
     "Max # of calls per day: "},
    {'9', "Enter maximum number of MINUTES per day.  [0-1440], 0=No special limit.", 4, 1440,
     [](store::UserRecord& w, long v) { w.max_minutes_per_day = static_cast<int16_t>(v); },
     "Maximum # of mins per day: "},
};

// True when the key is one of the number fields (then asked and, when the answer is in range,
// stored).
bool number_field(board::Board& board, Editing& e, char key) {
  for (const NumberField& f : kNumberFields) {
    if (f.key != key) continue;
    new_line(board);
    // Key 5 has a break in its question: "Choose a new security level for this" becomes a line,
    // and the rest stands in front of the input.
    const size_t line_break = f.question.find('\n');
    if (line_break == std::string_view::npos) {
      print_line(board, f.question);
    } else {
      print_line(board, f.question.substr(0, line_break));
      print_text(board, f.question.substr(line_break + 1));
    }
    const std::string answer = field(board, f.width);
    if (in_range(answer, f.most)) {
      f.store(board.work, numeric_value_rounded(answer));
      changed_message(board, e, std::string(f.changed) + answer);
    }
    // True for a refused answer too: the key was handled, and numbered_field must not go on to its
    // own fields.
    return true;
  }
  return false;
}

// The text fields 2, 3, 4 and 6.
void numbered_field(board::Board& board, Editing& e, char key) {
  // Takes 5, 7, 8 and 9, so the switch below has to deal with the text fields only.
  if (number_field(board, e, key)) return;
  store::UserRecord& w = board.work;
  new_line(board);
  switch (key) {
    case '2': {
      print_line(board, "Enter new phone number.");
      print_line(board, "      ###-###-####");
      const std::string phone = field(board, 12);
      // An entry must fill the whole form; the user list later reads the first three characters as
      // the area code.
      if (phone.size() != 12) return;
      w.phone = phone;
      changed_message(board, e, "Telephone number changed.");
      return;
    }
    case '3': {
      print_line(board, "Enter new password..!");
      const std::string password = field(board, 10);
      // Keeps the minimum of three characters that callers meet when they choose a password
      // themselves.
      if (password.size() <= 2 || terminal::is_abort(password)) return;
      w.password = password;
      changed_message(board, e, "Password changed.");
      return;
    }
    case '4': {
      print_line(board, "Enter new first name.");
      const std::string first = field(board, 30);
      if (first.size() <= 3 || terminal::is_abort(first)) return;
      w.first_name = store::ProperCase(first);
      changed_message(board, e, "First name changed.");
      return;
    }
    case '6': {
      print_line(board, "Enter new birthdate in the form of 09/11/69.");
      const std::string date = field(board, 8);
      if (date.size() != 8) return;
      w.birthdate = date;
      changed_message(board, e, "Birthdate changed.");
      return;
    }
    default:
      return;
  }
}

// The letters are a set kept in a fixed field, where a blank marks a free place. Typing a letter
// puts it in or takes it out, and each change is made in the work copy at once.
void restrictions(board::Board& board, Editing& e) {
  store::FixedText<30>& letters = board.work.restrictions;
  new_line(board);
  print_line(board,
             "Enter " + colour(4) + "restriction characters" + colour(0) + " for this user..");
  print_line(board, colour(7) + "[return]" + colour(0) + "=No more changes, " + colour(7) + "[0]" +
                        colour(0) + " = Clear.");
  new_line(board);
  terminal::tab_to(board, 24);
  while (!board.call.ending()) {
    print_text(board, "[" + colour(7) + letters.str() + colour(0) + "]");
    const std::string key = terminal::get_key(board, terminal::KeyMode::kHot);
    // A blank cannot be a restriction, since it marks a free place, so the space bar can end the
    // input like RETURN.
    if (key == "\r" || key == " ") {
      new_line(board);
      print_line(board, colour(4) + "Finished.." + colour(0));
      return;
    }
    if (key == "0") {
      letters = "";
      e.changed = true;
    } else if (key.size() == 1 && !terminal::is_abort(key)) {
      // With "ABC" in the field, B leaves "A C", and a D typed next takes the gap: "ADC". When no
      // place is free, a new letter is ignored.
      const size_t at = letters.view().find(key[0]);
      const size_t blank = letters.view().find(' ');
      if (at != std::string_view::npos) {
        letters[at] = ' ';
        e.changed = true;
      } else if (blank != std::string_view::npos) {
        letters[blank] = key[0];
        e.changed = true;
      }
    }
    // Goes back so that the next round draws the field over the old one instead of beside it.
    terminal::cursor_left(board, 33, false);
  }
}

// True when the account was deleted (the editor is then left).
bool delete_account(board::Board& board, Editing& e) {
  new_line(board);
  if (e.account == 1) {
    print_line(board, colour(5) + "You can't delete the system operator..!" + colour(0));
    return false;
  }
  if (!terminal::ask_yes_no(board, "Are you sure? DELETE this user?", terminal::Answer::kNo))
    return false;
  // The record goes to the file here, with the mailbox, before the letters' slots are freed.
  board::remove_mailbox(board, e.account, board.work);
  // Both flags are needed: leave reaches the request for a new index only when changed is set, and
  // the deleted name has to go from that index.
  e.renamed = true;
  e.changed = true;
  new_line(board);
  terminal::centred_line(board, "That user is now deleted!!", 9);
  return true;
}

// The backquote: the mailbox is emptied at once and its letters freed (a mailbox blanked only in
// the work copy would, once saved, leave its letters' slots taken for good).
void clear_mail(board::Board& board, const Editing& e) {
  // Works on a separate copy of the record, so edits waiting in the work copy are not mixed into
  // this step.
  store::UserRecord stored = e.own ? board.user : board::read_user(board, e.account);
  board::clear_mailbox(board, e.account, stored);
  // The work copy still lists the letters just freed; saving it later would bring those entries
  // back.
  board.work.mail_waiting = "";
}

// The hot-key menu took the work copy over while this editor waited: the record is read again.
void restore_after_chat(board::Board& board, Editing& e) {
  // An editor mode of -1 is the mark that the work copy was taken over. Without it the abort key
  // changes nothing.
  if (board.work.editor_mode != -1) return;
  board.work = e.own ? board.user : board::read_user(board, e.account);
  if (!e.changed && !e.renamed) return;
  new_line(board);
  terminal::centred_line(board, " RETURN FROM CHAT!  Old user entry restored! ", 8);
  new_line(board);
  // The edits made before went with the old copy. Flags left standing would make leave save and
  // announce changes that no longer exist.
  e.changed = false;
  e.renamed = false;
}

void leave(board::Board& board, const Editing& e) {
  if (!e.changed) return;
  board::write_user(board, e.account, board.work);
  // A deletion has already been reported by delete_account, so only other edits get this message.
  if (!store::is_deleted(board.work)) {
    new_line(board);
    terminal::centred_line(board, " Account #" + std::to_string(e.account) + " edited and saved! ",
                           7);
  }
  // Without this the current record would keep the old values, and the save at the end of the call
  // would put them back in the file.
  if (e.own) board.user = board.work;
  if (e.renamed) board.call.index_rebuild_due = 2;
}

}  // namespace

std::string edit_user(board::Board& board, int32_t account) {
  Editing e;
  e.account = account;
  e.own = account == board.call.account_number;
  // Tested before the record is read, so a number outside the accounts never gets to read_user.
  if (!board::is_account(board, account)) {
    new_line(board);
    print_line(board, colour(4) + "That account does not exist." + colour(0));
    return "";
  }
  // The caller's own record comes from memory because it may hold settings changed during this
  // call. From here on the previous work copy is gone, even if a check below refuses to open the
  // editor.
  board.work = e.own ? board.user : board::read_user(board, account);
  if (board.work.name.view().starts_with(store::kDeletedName)) {
    new_line(board);
    print_line(board, "Account #" + std::to_string(account) + " was deleted.");
    return "";
  }
  if (e.own && !board.call.hot_key_menu_open()) {
    new_line(board);
    print_line(board, "Can't edit account #" + std::to_string(account) + " -- it's yours.");
    return "";
  }

  show_screen(board, e);
  std::string key;
  // Each command keeps the key it was chosen with: the caller learns how the editor was left.
  const auto keyed = [&key](auto step) {
    return [&key, step](board::Board& b, std::string_view answer) {
      key = std::string(answer);
      return step(b);
    };
  };
  // Adapts a routine without a result to keyed, which passes on a Flow.
  const auto stay = [](auto step) {
    return [step](board::Board& b) {
      step(b);
      return Flow::kStay;
    };
  };
  terminal::Menu menu{.prompt =
                          [](board::Board& b) {
                            new_line(b);
                            print_text(b, "(D)elete, [CR,S] = Save and continue, (Q), (?): ");
                          },
                      .key_mode = terminal::KeyMode::kHotLine,
                      .time_check = false,
                      .log_answers = false};
  // RETURN, S and Q leave in the same way and all keep the changes; they differ only in the key
  // handed back, by which a bulk edit knows whether to go on.
  menu.commands = {
      {.keys = "\rSQ", .run = keyed([](board::Board&) { return Flow::kLeave; })},
      {.keys = "1", .run = keyed(stay([&e](board::Board& b) { new_name(b, e); }))},
      {.keys = "23456789",
       .run =
           [&](board::Board& b, std::string_view answer) {
             // This group needs the digit itself to choose the field, so it notes the key on its
             // own instead of through keyed.
             key = std::string(answer);
             numbered_field(b, e, answer[0]);
           }},
      {.keys = "R", .run = keyed(stay([&e](board::Board& b) { restrictions(b, e); }))},
      {.keys = "D", .run = keyed([&e](board::Board& b) {
                      return delete_account(b, e) ? Flow::kLeave : Flow::kStay;
                    })},
      {.keys = "`", .run = keyed(stay([&e](board::Board& b) { clear_mail(b, e); }))},
      {.keys = "?", .run = keyed(stay([&e](board::Board& b) { show_screen(b, e); }))},
  };
  menu.otherwise = [&](board::Board& b, std::string_view answer) {
    key = std::string(answer);
    if (terminal::is_abort(answer)) restore_after_chat(b, e);
  };
  terminal::run_menu(board, menu);
  // Runs once after the loop, whichever way it ended, so the changes made up to then are saved.
  leave(board, e);
  return key;
}

}  // namespace tw::users
