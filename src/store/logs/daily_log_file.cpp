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

std::string daily_log_path(std::string_view text_directory) {
  return std::string(text_directory) + "DAILYLOG.TXT";
}

void append_daily_log(platform::DosFileSystem& dos, std::string_view text_directory,
                      const DailyLogLine& line) {
  platform::DosFile file = dos.open(daily_log_path(text_directory), platform::OpenMode::kAppend);
  file.write(format_daily_log_line(line));
  file.close();
}

void start_new_day_log(platform::DosFileSystem& dos, std::string_view text_directory,
                       std::string_view last_call_stamp, std::string_view now) {
  if (last_call_stamp.substr(0, 6) != now.substr(0, 6))
    dos.delete_if_present(daily_log_path(text_directory));
}

}  // namespace tw::board
