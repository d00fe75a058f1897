/*
 * Lists the accounts, searches them by name and turns a typed name or number into an account. The
 * list and the search both feed a Listing, which leaves out unused accounts, prints its header
 * late and reports when the viewer has had enough; index scans go on while their callback returns
 * true. ask_user answers with an account number, 0 for "ask again" or a negative number for "give
 * up", and mail_a_user loops on that. The listing reads each account into board.work, so whatever
 * was there before is lost. The statistics only read the caller's current record.
 */
#include "users/user_list.h"

#include <algorithm>
#include <string>

#include "board/board.h"
#include "board/store_access.h"
#include "platform/pc/pc.h"
#include "store/kit/number_text.h"
#include "store/kit/time_helpers.h"
#include "store/system/response_text.h"
#include "store/users/user_file.h"
#include "terminal/colour_codes.h"
#include "terminal/command_loop.h"
#include "terminal/input_keys.h"
#include "terminal/input_line.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/titles.h"
#include "users/typed_text.h"

namespace tw::users {

using store::signed_form;
using store::trimmed_form;
using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

constexpr char kBar = '\xB3';

// The listing of one pass of the user list.
class Listing {
 public:
  // A search shows its header only once it has found something, on a line of its own.
  Listing(board::Board& board, bool search) : board_(board), search_(search) {}

  // Shows one entry when its account is in use; false once the viewer stopped the listing.
  bool entry(std::string_view name, int32_t number) {
    const std::string trimmed = store::rtrim(name);
    // An entry that is left out still returns true, since false would end the whole listing.
    if (trimmed.find('*') != std::string::npos || !board::is_account(board_, number)) return true;
    board::read_user(board_, number, board_.work);
    // The record is checked as well as the index: the index is rebuilt only at logoff, so it can
    // still hold the old name of an account deleted since.
    if (board_.work.name.view().find('*') != std::string_view::npos) return true;
    if (shown_ == 0) header();
    ++shown_;
    show(trimmed, number);
    terminal::paged_new_line(board_, counter_);
    // paged_new_line makes the counter negative when the viewer stops.
    return counter_ >= 0;
  }
  void end() {
    // The closing line belongs to the ANSI header, so it is left out for plain text, for a list
    // without entries and after a stop.
    if (shown_ == 0 || counter_ < 0 || board_.user.ansi == 0) return;
    print_text(board_, board::ResponseText(board_, 24));
    terminal::paged_new_line(board_, counter_);
  }
  [[nodiscard]] int shown() const { return shown_; }

 private:
  void header() {
    if (search_) new_line(board_);
    new_line(board_);
    if (board_.user.ansi != 0) {
      for (int n = 21; n <= 23; ++n)
        print_line(board_, board::ResponseText(board_, n));
      // Counts the three header lines just printed, so that the first page pauses in time; the
      // plain header below counts as 2.
      counter_ = 3;
    } else {
      print_line(board_, "Name of caller                   Last Logon   Speed  Area Code");
      print_line(board_, std::string(62, '-'));
      counter_ = 2;
    }
  }
  void show(const std::string& name, int32_t number) {
    const store::UserRecord& w = board_.work;
    // 23 characters are what the columns allow. With ANSI, 8 characters in front, 23 of name and 9
    // for " (#32767)" make 40, just short of column 41; in plain text 23 + 9 = 32 stays short of
    // column 33.
    const std::string label = store::ProperCase(name.substr(0, std::min<size_t>(name.size(), 23))) +
                              " (#" + trimmed_form(number) + ")";
    // The front part of the stamp is enough here, the same 12 characters the user editor compares
    // to tell the day.
    const std::string last_call = w.last_call.str().substr(0, 12);
    const std::string speed = store::ZeroPad(w.last_speed, 5);
    const std::string area = w.phone.str().substr(0, 3);
    if (board_.user.ansi != 0) {
      print_text(board_, std::string(6, ' ') + kBar + colour(5) + " " + label);
      terminal::tab_to(board_, 41);
      print_text(board_, colour(0) + kBar + colour(1) + " " + last_call + " " + colour(0) + kBar +
                             colour(6) + " " + speed + " " + colour(0) + kBar + colour(4) + " (" +
                             area + ") " + colour(0) + kBar);
    } else {
      print_text(board_, label);
      terminal::tab_to(board_, 33);
      print_text(board_, last_call + "  " + speed + "    (" + area + ")");
    }
  }

  board::Board& board_;
  bool search_ = false;
  // The pager's line count, handed to it by reference after each entry; negative means stopped.
  int16_t counter_ = 0;
  int shown_ = 0;
};

void find(board::Board& board) {
  new_line(board);
  print_line(board, "Enter match letters of the user's name.");
  const std::string text = printable_entry(terminal::field_input(board, {.max_length = 30}));
  // An empty text would match every name, and an asterisk can only match entries the listing
  // leaves out.
  if (text.empty() || text.find('*') != std::string::npos || terminal::is_abort(text)) return;
  new_line(board);
  print_text(board, "Searching for:  [" + text + "] ... ");
  Listing listing(board, true);
  board::scan_index(board, [&](const store::IndexEntry& entry) {
    // The text may stand anywhere in the name: "ANN" finds both "ANNE" and "JOANN".
    if (entry.name.trimmed().find(text) == std::string::npos) return true;
    return listing.entry(entry.name.view(), entry.number);
  });
  listing.end();
  // Counts entries shown, not index matches, so a match on an unused account still ends in this
  // message.
  if (listing.shown() == 0) print_line(board, "Nothing found!");
}

void sorry_that_is_you(board::Board& board) {
  new_line(board);
  new_line(board);
  print_line(board, colour(4) + "Sorry, but that is you!" + colour(0));
}

// Gives back n when it can be used, 0 after a refusal so that the question is put again, and a
// negative n unchanged as the sign to give up.
int32_t by_number(board::Board& board, int32_t n) {
  if (n < 0) {
    new_line(board);
    return n;
  }
  if (n == board.call.account_number) {
    sorry_that_is_you(board);
    return 0;
  }
  // Existence is tested first, so the name is looked up only for an account that is there.
  const std::string refusal = !board::is_account(board, n) ? "That account does not exist."
                              : board::user_name(board, n) == store::kDeletedName
                                  ? "That user was deleted."
                                  : "";
  if (!refusal.empty()) {
    new_line(board);
    new_line(board);
    print_line(board, colour(4) + refusal + colour(0));
    return 0;
  }
  print_line(board, " (" + store::ProperCase(board::user_name(board, n)) + ")");
  return n;
}

// The index entries whose name holds the text, offered one at a time.
int32_t by_partial_name(board::Board& board, const std::string& text) {
  new_line(board);
  // 0 while nothing is chosen, the account after a yes, -1 after Q or the end of the call.
  int32_t result = 0;
  board::scan_index(board, [&](const store::IndexEntry& entry) {
    const std::string name = entry.name.trimmed();
    // Besides the match, the name in the record must still equal the one in the index; an entry
    // left over from a rename would otherwise offer the wrong name.
    if (name.find(text) == std::string::npos ||
        name.find(store::kDeletedName) != std::string::npos ||
        board::user_name(board, entry.number) != name)
      return true;
    std::string key;
    do {
      new_line(board);
      print_line(board, "Name -> [" + colour(8) + store::ProperCase(name) + "  (#" +
                            trimmed_form(entry.number) + ")" + colour(0) + "]");
      if (entry.number == board.call.account_number) {
        print_line(board, colour(5) + "Your account!" + colour(0));
        // Answers for the caller, so the loop ends at once and the scan moves on to the next
        // match.
        key = "N";
      } else {
        print_text(board, colour(2) + "Is this right? " + colour(7) + "[y/N/q]" + colour(0) + ": ");
        key = terminal::get_key(board, terminal::KeyMode::kHotLine);
      }
    } while (key != "Y" && key != "N" && key != "\r" && key != "Q" && !board.call.ending());
    if (key == "Y") result = entry.number;
    // Comes after the test for Y, so a call that ends overrides a choice just made.
    if (key == "Q" || board.call.ending()) result = -1;
    // The first yes or quit ends the scan; a No or RETURN leaves 0 and brings the next match.
    return result == 0;
  });
  if (result == 0) {
    new_line(board);
    print_line(board, colour(4) + "That user does not exist." + colour(0));
  }
  return result;
}

}  // namespace

void user_list(board::Board& board) {
  const auto listing = [](board::Board& b, bool alphabetical) {
    // The number of index records also tells a new setup, where 0 brings the box below instead of
    // a list.
    const int32_t n = board::index_records(b);
    Listing list(b, false);
    if (alphabetical) {
      board::scan_index(b, [&list](const store::IndexEntry& entry) {
        return list.entry(entry.name.view(), entry.number);
      });
    } else {
      // Goes by account number, up to the smaller of the two counts, so it passes neither the
      // index size nor the last account.
      for (int32_t number = 1; number <= std::min(n, board::account_count(b)); ++number)
        if (!list.entry(board::user_name(b, number), number)) break;
    }
    if (n == 0)
      terminal::boxed_title(b, "This is a new setup : the userlist is empty now.", 4, 0,
                            terminal::BoxStyle::kWhole);
    else
      list.end();
  };
  terminal::Menu menu{
      .prompt =
          [](board::Board& b) {
            new_line(b);
            print_text(b, colour(3) + "(A)lphabetical, (S)equential, (F)ind, (Q)uit: " + colour(0));
          },
      .key_mode = terminal::KeyMode::kHotLine,
      .time_check = false,
      .log_answers = false};
  menu.commands = {
      {.keys = "A", .run = [listing](board::Board& b) { listing(b, true); }},
      {.keys = "S", .run = [listing](board::Board& b) { listing(b, false); }},
      {.keys = "F", .run = find},
      {.keys = "Q", .run = [] { return terminal::Flow::kLeave; }},
  };
  terminal::run_menu(board, menu);
}

// The question is put only for an account that has been settled on; a No to it gives 0, like an
// entry that has to be typed again.
int32_t ask_user(board::Board& board, std::string_view question) {
  print_text(board, "  /> ");
  const std::string answer = printable_entry(terminal::get_line(board, {.max_length = 30}));
  int32_t result = 0;
  const long number = numeric_value_rounded(answer);
  // Up to three characters beginning with a number other than 0 are an account number; longer
  // answers are taken as names. "12" asks for account 12.
  if (answer.size() < 4 && number != 0) {
    // Three characters can still hold a huge number: "9E9" is nine thousand million. The clamp
    // keeps it within 16 bits, the width mail_a_user passes on.
    result = by_number(board, static_cast<int32_t>(std::clamp<long>(number, -32768, 32767)));
    if (result <= 0) return result;
  } else if (answer.size() < 2) {
    new_line(board);
    // Reached by an empty line, a single letter such as Q, a lone 0 and the abort code: all of
    // them give up.
    return -1;
  } else if (answer.find('*') != std::string::npos) {
    new_line(board);
    new_line(board);
    print_line(board, colour(5) + "Can't have asterisks in names." + colour(0));
    return 0;
  } else {
    // The whole name is tried first, and only when it is unknown does the search for parts of
    // names begin.
    const int32_t found = board::find_user(board, answer);
    if (found != 0 && found == board.call.account_number) {
      sorry_that_is_you(board);
      return 0;
    }
    // Returned directly because by_partial_name has already asked the caller to confirm the match.
    if (found == 0) return by_partial_name(board, answer);
    print_line(board, " (#" + trimmed_form(found) + ")");
    result = found;
  }
  return terminal::ask_yes_no(board, question, terminal::Answer::kYes) ? result : 0;
}

void mail_a_user(board::Board& board) {
  if (!store::is_validated(board.user)) {
    new_line(board);
    print_line(board, colour(5) + "Sorry, you can not yet send mail." + colour(0));
    return;
  }
  int32_t chosen = 0;
  // A refusal or a No leaves 0 and asks again; an account or a negative answer ends the loop.
  while (chosen == 0 && !board.call.ending()) {
    new_line(board);
    print_line(board, "Enter " + colour(4) + "name" + colour(0) + " or " + colour(4) + "account #" +
                          colour(0) + " of user to send mail to, Q/Quit" + colour(0));
    chosen = ask_user(board, "Send letter?");
  }
  // send_letter may be unset and is tested before the call. If the call ended while chosen was
  // still 0, neither branch runs and nothing is printed.
  if (chosen > 0 && board.send_letter) {
    board.send_letter(board, static_cast<int16_t>(chosen), "", {});
  } else if (chosen < 0) {
    new_line(board);
    print_line(board, colour(4) + "No mail sent.." + colour(0));
  }
}

void show_statistics(board::Board& board, int32_t caller_number, int32_t call_start) {
  const store::UserRecord& u = board.user;
  // The time of the present call is not yet part of the record's totals, so it is added to them
  // below.
  const int32_t seconds_on = store::SecondsSince(board.pc.clock(), call_start);
  new_line(board);
  // A colour stays on over the lines that follow until the next code, so moving a line out of its
  // group changes how it looks.
  print_line(board, colour(4) + "      Your name is:  " + board.call.user_name);
  print_line(board, "    Security level: " + signed_form(u.security_level) + colour(0));
  new_line(board);
  print_line(board, colour(1) + "  You are caller #: " + signed_form(caller_number));
  print_line(board, "  Your last call #: " + signed_form(u.last_caller_number));
  print_line(board, " Date of last call:  " + u.last_call.trimmed());
  print_line(board, "   Your # of calls: " + signed_form(u.calls) + colour(0));
  // With no calls counted today, both of today's lines are left out.
  if (u.calls_today != 0) {
    print_line(board, colour(1) + "     Time on today:  " +
                          store::FormatDuration(u.seconds_today + seconds_on,
                                                store::DurationForm::kWords));
    print_line(board, "  # of calls today: " + signed_form(u.calls_today) + colour(0));
  }
  new_line(board);
  print_line(board, colour(6) + "  # of msgs posted: " + signed_form(u.posts));
  print_text(board, "  Mail pieces sent: " + signed_form(u.mail_sent));
  terminal::tab_to(board, 34);
  print_line(board, colour(3) + "# of uploaded K: " + signed_form(u.upload_kbytes));
  print_text(board, colour(6) + "     Mail received: " + signed_form(u.mail_received));
  terminal::tab_to(board, 34);
  print_line(board, colour(3) + "# of download K: " + signed_form(u.download_kbytes));
  // The record keeps whole minutes and the call adds its own, rounded down: 500 minutes and 150
  // seconds show as 502. The sum is made in 64 bits, so it cannot overflow.
  print_line(board, colour(6) + "   Total time here: " +
                        signed_form(static_cast<int64_t>(u.total_minutes) + seconds_on / 60) +
                        " minutes." + colour(0));
}

}  // namespace tw::users
