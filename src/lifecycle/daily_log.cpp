#include "lifecycle/daily_log.h"

#include "board/board.h"
#include "board/item_reader.h"
#include "board/number_text.h"
#include "board/time_helpers.h"
#include "platform/pc/pc.h"

namespace tw::lifecycle {
namespace {

std::string path(const board::Board& b) {
  return b.config.text_directory + "DAILYLOG.TXT";
}

}  // namespace

std::string format_daily_log_line(const DailyLogLine& line) {
  board::ItemWriter out;
  out.write_int(line.caller_number);
  out.write_string(line.user_name + "  (#" + board::trimmed_form(line.account) + ")");
  out.write_string(line.logon_stamp);
  out.write_int(line.connect_speed);
  out.write_string(board::FormatDuration(line.seconds_on, board::DurationForm::kClock));
  out.end_line();
  return out.text();
}

void append_daily_log(board::Board& b, const DailyLogLine& line) {
  platform::DosFile file = b.pc.dos().open(path(b), platform::OpenMode::kAppend);
  file.write(format_daily_log_line(line));
  file.close();
}

void start_new_day_log(board::Board& b, std::string_view now) {
  if (std::string_view(b.counters.last_call_stamp).substr(0, 6) != now.substr(0, 6))
    b.pc.dos().delete_if_present(path(b));
}

}  // namespace tw::lifecycle
