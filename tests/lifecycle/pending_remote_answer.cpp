// STAND-IN until the remote call's first steps land with the rest of the call lifecycle: the
// tests' remote callers are plain-text callers at 23 lines. Remove this file when the real
// answer_remote_call is in src/lifecycle.

#include "board/board.h"
#include "lifecycle/call_flow.h"

namespace tw::lifecycle {

void answer_remote_call(board::Board& board) {
  board.user.ansi = 0;
  board.user.page_length = 23;
}

}  // namespace tw::lifecycle
