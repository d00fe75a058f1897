// S and L: the titles of a sub a page at a time, with the way on to reading.

#include <string>

#include "board/board.h"
#include "board/store_access.h"
#include "msgbase/menus.h"
#include "msgbase/reader.h"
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
using terminal::print_text;

namespace {

// The answers a caller can give at the foot of a page: go on with the next page, leave the list,
// or ask for a number and start reading there.
enum class PageEnd { kMore, kDone, kRead };

// In ANSI this builds only the left part of the row, which title_line_end must finish; without
// ANSI it is the whole row with the uncut title. The ANSI number field is five wide either way,
// "[007]" for a new message and " 007 " for an old one. With the margin, both bars and a space
// that makes 12 columns, so a title cut to 32 ends at column 44 at the latest, short of the tab to
// 46.
std::string title_line(Visit& visit, int i, const store::MessageHeader& h) {
  const bool fresh = is_new(visit, h);
  const std::string number = three_digits(i);
  const std::string title = store::rtrim(h.title.view().substr(0, 32));
  if (visit.board.user.ansi == 0) {
    return std::string(h.is_voting_topic() ? "Vote  " : "Mesg  ") +
           (fresh ? "[" + number + "]  " : "(" + number + ")  ") + h.title.trimmed();
  }
  return "    \xB3" + (fresh ? "[" + number + "]" : " " + number + " ") + "\xB3" + colour(1) + " " +
         title;
}

void title_line_end(Visit& visit, const store::MessageHeader& h, int16_t& counter) {
  board::Board& board = visit.board;
  terminal::tab_to(board, 46);
  const std::string who = h.anonymous != 0 ? colour(4) + "<Anonymous User>  "
                                           : colour(5) + std::string(h.author.view().substr(0, 18));
  terminal::paged_line(board,
                       colour(0) + "\xB3 " + who + " " + colour(0) + "\xB3 " +
                           (h.is_voting_topic() ? "Vote" : "Mesg") + " \xB3",
                       terminal::kMayAbort, false, counter);
}

// Keys without a meaning here ask the question again, and RETURN counts as Y. When the call ends
// the answer is kDone, so list_titles stops too.
PageEnd page_end_question(Visit& visit, bool aborted) {
  board::Board& board = visit.board;
  if (board.user.ansi != 0 && !aborted) terminal::print_line(board, board::ResponseText(board, 16));
  while (!board.call.ending()) {
    terminal::new_line(board);
    print_text(board, colour(2) + "Continue? R=Read: " + colour(7) + "[Y/n/r]" + colour(0) + ": ");
    const std::string key = terminal::get_key(board, terminal::KeyMode::kHotLine);
    if (key == "N" || key == "Q") return PageEnd::kDone;
    if (key == "Y" || key == "\r") return PageEnd::kMore;
    if (key == "R") return PageEnd::kRead;
  }
  return PageEnd::kDone;
}

}  // namespace

void list_titles(Visit& visit) {
  board::Board& board = visit.board;
  const int start = announce_and_ask_start(visit);
  if (start == 0) return;
  const int16_t page = board.user.page_length;
  int i = start;
  while (!board.call.ending()) {
    // The count is taken afresh for each page, while i runs on from the page before.
    const int count = visit.sub().count();
    int16_t counter = 0;
    int shown = 0;  // titles on this page (the headings aside)
    if (board.user.ansi != 0) {
      terminal::new_line(board);
      terminal::show_response_range(board, 13, 15, counter);
    }
    // A page length of 0 sets no limit. Otherwise the test lets page - 5 titles through: with 24
    // lines it stops once shown is 19, which leaves room for the headings and the question.
    while (i <= count && counter >= 0 && !board.call.ending() && !(page != 0 && shown > page - 6)) {
      const store::MessageHeader h = visit.sub().header(i);
      if (board.user.ansi != 0) {
        print_text(board, title_line(visit, i, h));
        title_line_end(visit, h, counter);
      } else {
        terminal::paged_line(board, title_line(visit, i, h), terminal::kMayAbort, false, counter);
      }
      ++i;
      ++shown;
    }
    switch (page_end_question(visit, counter < 0)) {
      case PageEnd::kDone:
        return;
      case PageEnd::kRead: {
        const int from = terminal::ask_number(board, 1, visit.sub().count());
        // A number that is not above 0 starts no reading, and the list ends either way.
        if (from > 0) (void)read_from(visit, from);
        return;
      }
      case PageEnd::kMore:
        // Going on after the last title ends the list rather than showing an empty page.
        if (i > visit.sub().count()) return;
        break;
    }
  }
}

}  // namespace tw::msgbase
