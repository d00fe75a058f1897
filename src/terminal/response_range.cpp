/*
 * Writes a run of numbered response texts through the pager, with one line counter that both paces
 * the output and stops it. A counter already negative on entry shows nothing, so calls sharing one
 * stay stopped after an abort.
 */
#include "terminal/response_range.h"

#include "board/board.h"
#include "board/store_access.h"
#include "store/system/response_text.h"
#include "terminal/output.h"
#include "terminal/pager.h"

namespace tw::terminal {

void show_response_range(board::Board& board, int first, int last, int16_t& line_counter) {
  for (int n = first; n <= last && line_counter >= 0; ++n) {
    print_text(board, board::ResponseText(board, n));
    paged_new_line(board, line_counter);
  }
}

void show_response_range(board::Board& board, int first, int last) {
  int16_t line_counter = 0;
  show_response_range(board, first, last, line_counter);
}

}  // namespace tw::terminal
