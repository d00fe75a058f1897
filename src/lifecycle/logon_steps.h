#pragma once
// Pieces of the logon that the main menu shares.

#include "lifecycle/call_flow.h"

namespace tw::board {
struct Board;
}

namespace tw::lifecycle {

// The post-logon sequence without the main menu at its end. True when the caller goes on to the
// main menu; false when the sequence ended the call.
[[nodiscard]] bool run_post_logon(board::Board& board, PostLogonEntry entry);

}  // namespace tw::lifecycle
