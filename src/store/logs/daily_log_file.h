#pragma once
// DAILYLOG.TXT: one line for each remote call of an account other than the sysop's, kept for the
// current day only. The end of a call writes it; the log-of-day viewer reads it back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/dos_files.h"

namespace tw::store {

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

// One call as the viewer shows it.
struct DailyLogEntry {
  std::string name;  // "name  (#n)"
  std::string logon_stamp;
  int32_t speed = 0;
  std::string time_on;  // HH:MM:SS
  bool operator==(const DailyLogEntry&) const = default;
};

// One line of DAILYLOG.TXT read back, or nothing when it does not hold a whole record (too few
// items, a speed that is not a number): the file is the sysop's to edit and a killed write can
// cut its last line short, so such a line is passed over.
[[nodiscard]] std::optional<DailyLogEntry> parse_daily_log_line(std::string_view line);

// DAILYLOG.TXT of a text directory; a line appended to it; and the file deleted when the
// board's last call (the counters' last_call_stamp) was on another day than now.
[[nodiscard]] std::string daily_log_path(std::string_view text_directory);
void append_daily_log(platform::DosFileSystem& dos, std::string_view text_directory,
                      const DailyLogLine& line);
void start_new_day_log(platform::DosFileSystem& dos, std::string_view text_directory,
                       std::string_view last_call_stamp, std::string_view now);

}  // namespace tw::store
