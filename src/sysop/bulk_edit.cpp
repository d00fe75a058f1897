// B in the sysop module: seven statistics of the user record, each with a range the sysop
// chooses, and the user editor on every account whose statistics all lie in their ranges.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "board/board.h"
#include "board/store_access.h"
#include "store/kit/number_text.h"
#include "store/users/user_file.h"
#include "sysop/sysop_module_parts.h"
#include "sysop/tool_menu.h"
#include "terminal/colour_codes.h"
#include "terminal/command_loop.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "users/user_editor.h"

namespace tw::sysop {

namespace {

using terminal::colour;
using terminal::new_line;
using terminal::NumberRange;
using terminal::print_line;
using terminal::print_text;

// The widest limit offered for a count: nine digits, which still fits the 32-bit limits of a
// Statistic.
constexpr int32_t kMostCount = 999999999;

// One row of the table: the text shown, how to get the value from a record, and the lowest and
// highest limit the sysop may choose. The value is widened to 64 bits so that 16-bit and 32-bit
// fields, and the account number, go through one comparison.
struct Statistic {
  const char* label;
  int64_t (*value)(const store::UserRecord&, int32_t account);
  int32_t low;
  int32_t high;
};

// What each statistic counts and the limits of its range, in the order of the ranges.
using Statistics = std::array<Statistic, std::tuple_size_v<BulkEditRanges>>;

// The position of a row ties everything together: row k belongs to ranges[k] and to the key k + 1,
// so rows, labels and ranges must keep the same order. The table is built anew at each call
// because the upper limit of the first row is the present user count.
Statistics statistics(const board::Board& board) {
  return {{
      {"{1}  Range of users          ",
       [](const store::UserRecord&, int32_t n) -> int64_t { return n; }, 1,
       board.counters.user_count},
      {"{2}  Number of calls made    ",
       [](const store::UserRecord& u, int32_t) -> int64_t { return u.calls; }, 0, kMostCount},
      {"{3}  Last call made          ",
       [](const store::UserRecord& u, int32_t) -> int64_t { return u.last_caller_number; }, 0,
       kMostCount},
      {"{4}  Security level          ",
       [](const store::UserRecord& u, int32_t) -> int64_t { return u.security_level; }, 0, 99},
      {"{5}  Numb. messages posted   ",
       [](const store::UserRecord& u, int32_t) -> int64_t { return u.posts; }, 0, 32767},
      {"{6}  Number of Upload K      ",
       [](const store::UserRecord& u, int32_t) -> int64_t { return u.upload_kbytes; }, 0,
       kMostCount},
      {"{7}  Number of Download K    ",
       [](const store::UserRecord& u, int32_t) -> int64_t { return u.download_kbytes; }, 0,
       kMostCount},
  }};
}

// Serves as the menu's prompt, so it shows the ranges as they stand after a change.
void show_ranges(board::Board& board, const BulkEditRanges& ranges) {
  new_line(board);
  print_line(board, "Statistics include:");
  new_line(board);
  const Statistics s = statistics(board);
  for (size_t k = 0; k < s.size(); ++k) {
    print_line(board, colour(5) + s[k].label + colour(4) + "From " +
                          store::trimmed_form(ranges[k].start) + " to " +
                          store::trimmed_form(ranges[k].end));
  }
  // The call number gives the sysop a measure for statistic 3, which is compared with the number
  // of each account's last call.
  if (board.call.remote()) {
    new_line(board);
    print_line(board, colour(2) + "       Current call number  =  " +
                          store::trimmed_form(board.counters.caller_number));
  }
  new_line(board);
  print_line(board, colour(0) + "Enter the statistic to change, from 1 to 7.");
  print_text(board, "      Type (S) to start bulk edit, (Q)uit: ");
}

// The statistics after the range of users, which chooses the accounts read.
bool in_ranges(const Statistics& s, const BulkEditRanges& ranges, const store::UserRecord& user,
               int32_t account) {
  // Both ends of a range belong to it: with 10 to 20, the values 10 and 20 pass and 21 fails. One
  // value outside is enough to drop the account, and a range of 0 to 0 keeps only accounts whose
  // value is zero.
  for (size_t k = 1; k < s.size(); ++k) {
    const int64_t v = s[k].value(user, account);
    if (v < ranges[k].start || v > ranges[k].end) return false;
  }
  return true;
}

// Reads the accounts one at a time into the board's work record, tests them there and opens the
// user editor by account number on those that match.
void search(board::Board& board, const BulkEditRanges& ranges) {
  new_line(board);
  print_line(board, "Starting the search..");
  const Statistics s = statistics(board);
  // Whatever the range of users says (a range prompt that was quit leaves 0 to 0), only records
  // of the user file are read.
  const NumberRange users = ranges[0];
  // With 120 users, a range of 5 to 500 runs from 5 to 120. A range of 0 to 0 gives first 1 and
  // last 0, so the loop reads nothing.
  const int32_t first = std::max(users.start, 1);
  const int32_t last = std::min<int32_t>(users.end, board.counters.user_count);
  for (int32_t account = first; account <= last && !board.call.ending(); ++account) {
    board::read_user(board, account, board.work);
    if (!in_ranges(s, ranges, board.work, account)) continue;
    // The editor's answer "Q" gives up the rest of the search, not just this account; any other
    // answer goes on to the next match.
    if (users::edit_user(board, account) == "Q") break;
  }
  if (board.call.ending()) return;
  new_line(board);
  print_line(board, colour(4) + "Search completed.." + colour(0));
}

}  // namespace

// Gives the widest ranges, as a starting point before the sysop narrows any. An account can still
// fall outside them, for example with a security level above 99 or a negative count.
BulkEditRanges bulk_edit_limits(const board::Board& board) {
  const Statistics s = statistics(board);
  BulkEditRanges ranges;
  for (size_t k = 0; k < s.size(); ++k)
    ranges[k] = {s[k].low, s[k].high};
  return ranges;
}

// The ranges belong to the caller and are changed in place, so what the sysop chose is still there
// after the menu is left. The commands refer to them, which holds because the menu runs to its end
// inside this call.
void bulk_edit(board::Board& board, BulkEditRanges& ranges) {
  terminal::Menu menu = tool_menu([&ranges](board::Board& b) { show_ranges(b, ranges); });
  menu.commands = {
      {.keys = "1234567",
       .run =
           [&ranges](board::Board& b, std::string_view key) {
             // The key gives the row: '4' becomes 3, the security level.
             const auto k = static_cast<size_t>(key[0] - '1');
             // Copied, not referred to, because the table it comes from is a temporary that is
             // gone after this statement.
             const Statistic statistic = statistics(b)[k];
             ranges[k] = terminal::ask_range(b, statistic.low, statistic.high);
           }},
      {.keys = "S", .run = [&ranges](board::Board& b) { search(b, ranges); }},
      {.keys = "Q", .run = [] { return terminal::Flow::kLeave; }},
  };
  terminal::run_menu(board, menu);
}

}  // namespace tw::sysop
