// The global newscan and the newscan of the current sub.

#include <string>
#include <vector>

#include "board/board.h"
#include "msgbase/menus.h"
#include "msgbase/reader.h"
#include "msgbase/visit.h"
#include "store/kit/fixed_text.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/titles.h"

namespace tw::msgbase {

using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

// Prints the heading in its box or plain form and adds its height to the counter that paged_line
// goes on with, since these lines do not pass through the pager.
void heading(board::Board& board, int16_t& counter) {
  if (board.user.ansi != 0) {
    terminal::centred_line(board, " Sub-boards with new messages: ", 8);
    // The 27 dashes span a space, 25 characters of the name and another space, the width list_new
    // fills in each row.
    const std::string lines[] = {
        "\xDA\xC4\xC4\xC4\xC4\xC2" + std::string(27, '\xC4') + "\xBF",
        "\xB3 No \xB3      Sub-Board Name       \xB3",
        "\xC3\xC4\xC4\xC4\xC4\xC5" + std::string(27, '\xC4') + "\xB4",
    };
    for (const std::string& line : lines) {
      terminal::tab_to(board, 23);
      print_line(board, line);
    }
    counter = static_cast<int16_t>(counter + 5);
  } else {
    new_line(board);
    print_line(board, " Sub-boards with new messages:");
    print_line(board, "    No      Sub-board Name");
    print_line(board, "    --      --------------");
    // One empty line and three lines of text.
    counter = static_cast<int16_t>(counter + 4);
  }
}

// The subs with new messages in the caller's newscan; false when there was none.
bool list_new(Visit& visit, const std::vector<store::SubRecord>& subs) {
  board::Board& board = visit.board;
  bool listed = false;
  int16_t counter = 0;
  int position = 0;
  // A counter below zero means the output was aborted, which ends the list early.
  for (size_t n = 0; n < subs.size() && counter >= 0 && !board.call.ending(); ++n) {
    const store::SubRecord& sub = subs[n];
    if (!store::accessible(sub, board.user)) continue;
    // Numbers run over every sub the caller can enter, with gaps for those not listed: with new
    // messages in the first and third only, the list shows 1 and 3.
    ++position;
    // Newscan settings go by record number, which starts at 1 while n starts at 0.
    if (!holds_new(visit, sub) || !visit.in_newscan(static_cast<int>(n) + 1)) continue;
    // The heading waits for the first sub to list, so an empty result prints nothing.
    if (!listed) heading(board, counter);
    listed = true;
    if (board.user.ansi != 0) {
      terminal::tab_to(board, 23);
      terminal::paged_line(board,
                           "\xB3 " + colour(6) + two_digits(position) + colour(0) + " \xB3 " +
                               colour(1) + std::string(sub.name.view().substr(0, 25)) + colour(0) +
                               " \xB3",
                           terminal::kMayAbort, false, counter);
    } else {
      terminal::paged_line(
          board,
          "    " + two_digits(position) + "      " + store::rtrim(sub.name.view().substr(0, 30)),
          terminal::kMayAbort, false, counter);
    }
  }
  // An aborted list gets no bottom edge, but the result stays true and the caller is still asked
  // where to start.
  if (listed && board.user.ansi != 0 && counter >= 0) {
    terminal::tab_to(board, 23);
    print_line(board, "\xC0\xC4\xC4\xC4\xC4\xC1" + std::string(27, '\xC4') + "\xD9");
  }
  return listed;
}

// Enter (0), a number of 1 or more, or -1 for Q and the end of the call.
int ask_where_to_start(board::Board& board) {
  while (!board.call.ending()) {
    new_line(board);
    if (board.user.ansi != 0) terminal::tab_to(board, 25);
    print_text(board, colour(7) + "[return]" + colour(0) + " = Start, (Q), (#): ");
    const std::string key = terminal::get_key(board, terminal::KeyMode::kNumbered);
    if (key == "\r") return 0;
    if (key == "Q") return -1;
    if (!key.empty() && key[0] >= '0' && key[0] <= '9') {
      const int n = std::stoi(key);
      // A typed 0 asks again, because 0 as a result stands for Enter.
      if (n >= 1) return n;
    }
  }
  return -1;
}

}  // namespace

void global_newscan(Visit& visit) {
  board::Board& board = visit.board;
  const int16_t remembered = visit.position();
  terminal::clear_screen(board, board.user.clear_screens);
  // One reading serves both the list and the walk; posts made during the walk do not change these
  // records.
  const std::vector<store::SubRecord> subs = visit.table.read_all();
  if (!list_new(visit, subs)) {
    if (!board.call.ending()) boxed(board, "There are no new messages!", 2);
  } else if (const int from = ask_where_to_start(board); from >= 0) {
    bool stopped = false;
    int taking = 0;
    int16_t position = 0;
    for (size_t n = 0; n < subs.size() && !board.call.ending(); ++n) {
      const int record = static_cast<int>(n) + 1;
      if (!store::accessible(subs[n], board.user)) continue;
      ++position;
      if (!visit.in_newscan(record)) continue;
      ++taking;
      if (!holds_new(visit, subs[n]) || taking < from) continue;
      visit.position() = position;  // the read prompt shows where the caller is
      visit.open_record(record);
      terminal::clear_screen(board, board.user.clear_screens);
      const int first = first_new_message(visit);
      // The record promised something new, but the opened sub has no message above the mark.
      if (first == 0) continue;
      // Only kQuit ends the whole scan; a jump or the end of a sub goes on to the next one.
      if (read_from(visit, first) == ReadEnd::kQuit) {
        stopped = true;
        break;
      }
    }
    if (!stopped && !board.call.ending()) boxed(board, "Message base newscan complete!", 5);
  }
  // Reached after a quit or an empty list too. The position must be back before choose_position is
  // called, since the walk changes both it and the open record.
  visit.position() = remembered;
  (void)visit.choose_position();
}

void this_sub_newscan(Visit& visit) {
  const store::OpenSub& sub = visit.sub();
  // holds_new decides first, so the messages are searched only when there should be something to
  // find. Zero covers both nothing new and an empty sub; count() tells them apart below.
  const int first = holds_new(visit, sub.sub()) ? first_new_message(visit) : 0;
  if (first > 0) {
    (void)read_from(visit, first);
  } else if (sub.count() > 0) {
    boxed(visit.board, "Nothing new on this sub!", 1);
  } else {
    boxed(visit.board, "This sub-board has no messages!", 2);
  }
}

}  // namespace tw::msgbase
