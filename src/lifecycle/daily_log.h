#pragma once
// DAILYLOG.TXT in the text directory: one line for each remote call of an account other than
// the sysop's, kept for the current day only.

#include <string_view>

#include "store/logs/daily_log_file.h"

namespace tw::board {
struct Board;
}

namespace tw::lifecycle {

void append_daily_log(board::Board& board, const store::DailyLogLine& line);
// Deletes DAILYLOG.TXT when the board's last call was on another day than now.
void start_new_day_log(board::Board& board, std::string_view now);

}  // namespace tw::lifecycle
