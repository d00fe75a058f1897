#include "sysop/page_sysop.h"

#include <cstdint>
#include <cstdlib>

#include "board/board.h"
#include "board/store_access.h"
#include "platform/pc/pc.h"
#include "store/system/response_text.h"
#include "terminal/colour_codes.h"
#include "terminal/output.h"
#include "terminal/titles.h"

namespace tw::sysop {

namespace {

using terminal::colour;

constexpr int kPagedFirst = 202;  // the first page the sysop can hear
constexpr int kPagedAgain = 201;  // the second and third
constexpr int kAwayTop = 196;     // the first page while he is away: a two-line box
constexpr int kAwayBottom = 197;
constexpr int kStillAway = 200;      // the second and third while he is away
constexpr int kLastWarning = 198;    // the fourth page either way
constexpr int kPagedTooOften = 199;  // the fifth ends the call

void response_line(board::Board& board, int n) {
  terminal::new_line(board);
  terminal::print_line(board, board::ResponseText(board, n));
}

}  // namespace

void page_sysop(board::Board& board) {
  int16_t& pages = board.call.pages;
  if (board.pc.keyboard().scroll_lock()) {
    pages = pages <= 0 ? 1 : static_cast<int16_t>(pages + 1);
    if (pages == 1) {
      response_line(board, kPagedFirst);
      if (board.redraw_status) board.redraw_status(board);  // " Chat Call ON "
    } else if (pages <= 3) {
      response_line(board, kPagedAgain);
    }
  } else {
    pages = pages >= 0 ? -1 : static_cast<int16_t>(pages - 1);
    if (pages == -1) {
      terminal::boxed_pair(board, board::ResponseText(board, kAwayTop),
                           board::ResponseText(board, kAwayBottom), 3);
    } else if (pages >= -3) {
      response_line(board, kStillAway);
    }
  }
  const int count = std::abs(pages);
  if (count == 4) {
    response_line(board, kLastWarning);
  } else if (count >= 5) {
    response_line(board, kPagedTooOften);
    board.activity.append("\r" + colour(4) + "OBNOXIOUS USER!" + colour(0));
    board.call.end_call(board::CallEnd::kPagedTooOften);
  }
}

}  // namespace tw::sysop
