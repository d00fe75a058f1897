#pragma once
// The log of the day (L at the main menu): today's remote calls from DAILYLOG.TXT, one line a
// call (name, time of the logon, speed, time on line), a table for ANSI callers, with paging.

namespace tw::board {
struct Board;
}

namespace tw::sysop {

void daily_log(board::Board& board);

}  // namespace tw::sysop
