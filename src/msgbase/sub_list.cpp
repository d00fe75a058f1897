// * and A at the menu: the list of subs, and the caller's choice of subs for the newscan.

#include <string>
#include <vector>

#include "board/board.h"
#include "board/store_access.h"
#include "msgbase/menus.h"
#include "msgbase/visit.h"
#include "store/kit/fixed_text.h"
#include "store/system/response_text.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/response_range.h"

namespace tw::msgbase {

using terminal::colour;
using terminal::new_line;
using terminal::paged_line;
using terminal::print_line;
using terminal::print_text;

namespace {

// The accessible subs in record order: their record numbers (position k is element k - 1).
std::vector<int> accessible_records(Visit& visit, const std::vector<store::SubRecord>& subs) {
  std::vector<int> records;
  // Elements count from 0 and records from 1, hence the + 1. With records 1 and 3 open to the
  // caller the result is {1, 3}, so position 2 stands for record 3.
  for (size_t n = 0; n < subs.size(); ++n)
    if (store::accessible(subs[n], visit.board.user)) records.push_back(static_cast<int>(n) + 1);
  return records;
}

// The test for both comes first, since a sub of both kinds would also pass the vote test alone. A
// sub that takes neither reads "Msgs".
const char* type_word(const store::SubRecord& sub) {
  if (sub.takes_votes() && sub.takes_messages()) return "Both";
  if (sub.takes_votes()) return "Vote";
  return "Msgs";
}

// The pager's counter runs through the whole list. Once it is negative the listing was broken off:
// the loop ends and the closing lines are left out too.
void list_subs_ansi(Visit& visit, const std::vector<store::SubRecord>& subs,
                    const std::vector<int>& records) {
  board::Board& board = visit.board;
  int16_t counter = 0;
  new_line(board);
  terminal::show_response_range(board, 9, 11, counter);
  for (size_t k = 0; k < records.size() && counter >= 0; ++k) {
    // Back from the 1-based record number to the element of subs, which holds every sub and not
    // just the accessible ones.
    const store::SubRecord& sub = subs[static_cast<size_t>(records[k] - 1)];
    const int position = static_cast<int>(k) + 1;
    const bool fresh = holds_new(visit, sub);
    // The caller's current sub has its number in colour 9, the others in colour 2. This part is
    // printed without the pager; the paged_line below ends the line and counts it.
    print_text(board, "   \xB3" + colour(position == visit.position() ? 9 : 2) + " " +
                          two_digits(position) + " " + colour(0) + "\xB3 " + colour(5) +
                          sub.name.trimmed());
    // Names are trimmed and differ in length, so the columns after them start from a fixed screen
    // column.
    terminal::tab_to(board, 47);
    paged_line(board,
               colour(0) + "\xB3  " + colour(1) + three_digits(sub.message_count) + colour(0) +
                   "  \xB3  " + colour(6) + (fresh ? "Yes" : "No ") + colour(0) + " \xB3 " +
                   colour(4) + type_word(sub) + colour(0) + " \xB3 " +
                   (sub.net_number != 0 ? colour(8) + " NET " : colour(2) + "Local") + colour(0) +
                   " \xB3",
               terminal::kMayAbort, false, counter);
  }
  if (counter >= 0) terminal::show_response_range(board, 12, 12, counter);
}

// The same columns without colour or box. There is no tab_to here, so the alignment after the name
// rests on name.str() and not on a trimmed name.
void list_subs_plain(Visit& visit, const std::vector<store::SubRecord>& subs,
                     const std::vector<int>& records) {
  board::Board& board = visit.board;
  int16_t counter = 0;
  new_line(board);
  paged_line(board, "     Board name                          # msgs.  New msgs?   Net?",
             terminal::kMayAbort, false, counter);
  paged_line(board, "     ----------                          -------  ---------   ----",
             terminal::kMayAbort, false, counter);
  for (size_t k = 0; k < records.size() && counter >= 0; ++k) {
    const store::SubRecord& sub = subs[static_cast<size_t>(records[k] - 1)];
    const bool fresh = holds_new(visit, sub);
    paged_line(board,
               " " + two_digits(static_cast<int>(k) + 1) + "  " + sub.name.str() + "   " +
                   three_digits(sub.message_count) + "       " + (fresh ? "Yes" : "No ") +
                   "      " + (sub.net_number != 0 ? "Yes" : "No"),
               terminal::kMayAbort, false, counter);
  }
}

void list_flags(Visit& visit, const std::vector<store::SubRecord>& subs,
                const std::vector<int>& records) {
  board::Board& board = visit.board;
  const bool ansi = board.user.ansi != 0;
  int16_t counter = 0;
  new_line(board);
  // Tabs to column 18, where the rows of the colour list start too, so the heading and closing
  // texts line up with them.
  const auto heading = [&](int response) {
    terminal::tab_to(board, 18);
    print_text(board, board::ResponseText(board, response));
    terminal::paged_new_line(board, counter);
  };
  if (ansi) {
    for (int n = 5; n <= 7; ++n)
      heading(n);
  } else {
    paged_line(board, "  No  Config   Sub-board Name", terminal::kMayAbort, false, counter);
    paged_line(board, "  --  ------   --------------", terminal::kMayAbort, false, counter);
  }
  for (size_t k = 0; k < records.size() && counter >= 0; ++k) {
    const store::SubRecord& sub = subs[static_cast<size_t>(records[k] - 1)];
    // has_flag is asked before the flag string is indexed, so a record without a flag is never
    // looked up and shows as off. Where there is a flag, any character but '0' shows as on. The
    // index is the record number less one, not the position on screen.
    const bool on = Visit::has_flag(records[k]) &&
                    board.user.sub_newscan[static_cast<size_t>(records[k] - 1)] != '0';
    const std::string position = two_digits(static_cast<int>(k) + 1);
    if (ansi) {
      terminal::tab_to(board, 18);
      // The name is cut to 25 characters so that the right edge of the box stays in its column.
      paged_line(board,
                 "\xB3 " + colour(2) + position + colour(0) + " \xB3" +
                     (on ? colour(4) + "  Yes!  " : colour(9) + "   No   ") + colour(0) + "\xB3 " +
                     colour(5) + std::string(sub.name.view().substr(0, 25)) + colour(0) + " \xB3",
                 terminal::kMayAbort, false, counter);
    } else {
      paged_line(board,
                 "  " + position + "   " + (on ? "Yes.    " : " No     ") +
                     std::string(sub.name.view().substr(0, 30)),
                 terminal::kMayAbort, false, counter);
    }
  }
  // The closing line of the box belongs to a finished list only.
  if (ansi && counter >= 0) heading(8);
}

// A position's flag turned: on unless it is "1", off when it is.
void turn(Visit& visit, int record, const store::SubRecord& sub) {
  board::Board& board = visit.board;
  // Has to come before the flag is fetched: the index below is only good for a record that has
  // one.
  if (!Visit::has_flag(record)) {
    boxed(board, "This sub has no newscan setting.", 4);
    return;
  }
  // A reference, so the assignments below change the caller's own flag string at once.
  char& flag = board.user.sub_newscan[static_cast<size_t>(record - 1)];
  if (flag != '1') {
    flag = '1';
    boxed(board, sub.name.trimmed() + " has been turned [ON!]", 1);
  } else {
    flag = '0';
    boxed(board, sub.name.trimmed() + " has been turned [OFF]", 4);
  }
}

}  // namespace

// Reads the table once and hands the same copy to the filter and the listing, so the record
// numbers always fit the subs they index.
void sub_list(Visit& visit) {
  const std::vector<store::SubRecord> subs = visit.table.read_all();
  const std::vector<int> records = accessible_records(visit, subs);
  if (visit.board.user.ansi != 0) {
    list_subs_ansi(visit, subs, records);
  } else {
    list_subs_plain(visit, subs, records);
  }
}

// The subs and record numbers are read once, before the loop, so a number typed later means the
// same sub as in the list on screen, even after several changes. Q and the end of the call both
// leave through choose_position below.
void newscan_configuration(Visit& visit) {
  board::Board& board = visit.board;
  const std::vector<store::SubRecord> subs = visit.table.read_all();
  const std::vector<int> records = accessible_records(visit, subs);
  const int n = static_cast<int>(records.size());
  list_flags(visit, subs, records);
  while (!board.call.ending()) {
    new_line(board);
    print_text(board, colour(3) + "Enter #[1-" + std::to_string(n) +
                          "], (C)onfig all on, (Q)uit, (?)=List:" + colour(0) + " ");
    const std::string key = terminal::get_key(board, terminal::KeyMode::kNumbered);
    if (!key.empty() && key[0] >= '0' && key[0] <= '9') {
      // The key can be a whole number, not just one digit: "12" becomes 12.
      const int k = std::stoi(key);
      // A zero or a number past the list is passed over and the prompt comes again. With no
      // accessible subs n is 0 and nothing gets through to the index below.
      if (k >= 1 && k <= n) {
        const int record = records[static_cast<size_t>(k - 1)];
        turn(visit, record, subs[static_cast<size_t>(record - 1)]);
      }
    } else if (key == "C") {
      if (terminal::ask_yes_no(board, "Configure all subs ON?", terminal::Answer::kNo)) {
        // Replaces the whole string, so all 80 flags turn on, those of subs outside the caller's
        // list included.
        board.user.sub_newscan = std::string(80, '1');
        print_line(board, colour(1) + "Done!" + colour(0));
        list_flags(visit, subs, records);
      }
    } else if (key == "?" || key == "*") {
      list_flags(visit, subs, records);
    } else if (key == "Q") {
      break;
    }
  }
  (void)visit.choose_position();
}

}  // namespace tw::msgbase
