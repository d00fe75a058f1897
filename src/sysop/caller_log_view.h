#pragma once
// The caller log shown to the sysop, then the offer to clear it: the wait screen's V and the
// sysop module's V both end here.

namespace tw::board {
struct Board;
}

namespace tw::sysop {

// Shows CALLLOG.@SC with the pager and asks "Clear the log?" (default No); yes deletes the file
// and sets the caller-log count to 0, saving the counters. True when the log was cleared.
bool show_caller_log_and_offer_clear(board::Board& board);

}  // namespace tw::sysop
