#pragma once
// What the sysop's tools lend the rest of the board through the Board's hooks: the hot-key menu
// behind F1, and the page of the sysop for the menus below them on the ladder.

namespace tw::board {
struct Board;
}

namespace tw::sysop {

void install_sysop_services(board::Board& board);

}  // namespace tw::sysop
