#include "store/logs/daily_log_file.h"

#include "platform/core/runtime_error.h"
#include "store/kit/item_reader.h"
#include "store/kit/number_text.h"
#include "store/kit/time_helpers.h"

namespace tw::board {

std::string format_daily_log_line(const DailyLogLine& line) {
  ItemWriter out;
  out.write_int(line.caller_number);
  out.write_string(line.user_name + "  (#" + trimmed_form(line.account) + ")");
  out.write_string(line.logon_stamp);
  out.write_int(line.connect_speed);
  out.write_string(FormatDuration(line.seconds_on, DurationForm::kClock));
  out.end_line();
  return out.text();
}

std::optional<DailyLogEntry> parse_daily_log_line(std::string_view line) {
  try {
    ItemReader reader(line);
    DailyLogEntry entry;
    (void)reader.read_string();  // the caller number
    entry.name = reader.read_string();
    entry.logon_stamp = reader.read_string();
    entry.speed = reader.read_int32();
    entry.time_on = reader.read_string();
    return entry;
  } catch (const platform::RuntimeError&) {
    return std::nullopt;
  }
}

}  // namespace tw::board
