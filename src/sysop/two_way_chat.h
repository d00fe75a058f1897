#pragma once
// The two-way chat: the screen split in two halves, the sysop's typing in the upper one and the
// caller's in the lower one, both drawn on the caller's ANSI terminal and on the console. It runs
// inside the hot-key menu until the sysop presses F1 again (or the call ends).

#include <string_view>

namespace tw::board {
struct Board;
}

namespace tw::sysop {

void two_way_chat(board::Board& board, std::string_view system_name);

}  // namespace tw::sysop
