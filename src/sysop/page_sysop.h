#pragma once
// The caller's page of the sysop (the C of the main menu, the message base and the file
// section). The Scroll Lock of the console says whether the sysop is around: a page he can hear
// makes every prompt sound the page tone until he answers it from the hot-key menu (F1) or
// silences it (F5); a page while he is away is counted the other way. The fifth page in a row
// ends the call.

namespace tw::board {
struct Board;
}

namespace tw::sysop {

void page_sysop(board::Board& board);

}  // namespace tw::sysop
