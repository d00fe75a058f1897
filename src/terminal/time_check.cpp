/*
 * Ends the call of someone whose time is used up, after telling them and logging it; users without
 * limits pass. On true, end_call has already been made, so the calling menu has nothing left to
 * prompt for.
 */
#include "terminal/time_check.h"
#include "board/call_time.h"

#include "board/board.h"
#include "store/kit/time_helpers.h"
#include "terminal/colour_codes.h"
#include "terminal/output.h"

namespace tw::terminal {

bool time_check(board::Board& board) {
  if (board::TimeLeft(board) != 0 || store::has_no_limits(board.user)) return false;
  new_line(board);
  new_line(board);
  print_line(board, "I am sorry, you have run out of time.");
  board.activity.append("\r" + colour(4) + "Time expired!" + colour(0));
  board.call.end_call(board::CallEnd::kTimeExpired);
  return true;
}

}  // namespace tw::terminal
