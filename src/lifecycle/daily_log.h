#pragma once
// DAILYLOG.TXT in the text directory: one line for each remote call of an account other than
// the sysop's, kept for the current day only.

#include <cstdint>
#include <string>
#include <string_view>

namespace tw::board {
struct Board;
}

namespace tw::lifecycle {

struct DailyLogLine {
  int32_t caller_number = 0;  // after this call was counted
  std::string user_name;
  int16_t account = 0;
  std::string logon_stamp;
  int16_t connect_speed = 0;
  int32_t seconds_on = 0;
};

// caller number, "name  (#n)", "logon stamp", speed, "HH:MM:SS" and CR LF.
[[nodiscard]] std::string format_daily_log_line(const DailyLogLine& line);
void append_daily_log(board::Board& board, const DailyLogLine& line);
// Deletes DAILYLOG.TXT when the board's last call was on another day than now.
void start_new_day_log(board::Board& board, std::string_view now);

}  // namespace tw::lifecycle
