#pragma once
// The sysop's hot-key menu (F1 during a call): drawn on the console only while the caller reads
// "Please hold!". From it the sysop chats line by line or on the split screen, detaches the
// caller, opens a DOS shell, changes the caller's level, edits the caller's account and gives
// extra time; Q (or O) resumes the call, and the time the caller waited is given back. It runs
// inside whatever input the caller was at, which then asks its prompt again (or returns the
// abort code when the call ended meanwhile).

#include <cstdint>

namespace tw::board {
struct Board;
}

namespace tw::sysop {

void SysopHotKeys(board::Board& board);

// The bonus seconds after the time a caller waited in the menu is given back: never past what
// the 16-bit count holds, however long the wait.
[[nodiscard]] int16_t refunded_bonus(int16_t bonus_seconds, double seconds_waited);

}  // namespace tw::sysop
