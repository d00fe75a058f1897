/*
 * Keeps the log to a single day: each append opens, writes and closes the file, and a change of
 * day deletes it.
 */
#include "lifecycle/daily_log.h"

#include "board/board.h"
#include "platform/pc/pc.h"

namespace tw::lifecycle {
namespace {

std::string path(const board::Board& b) {
  return b.config.text_directory + "DAILYLOG.TXT";
}

}  // namespace

void append_daily_log(board::Board& b, const board::DailyLogLine& line) {
  platform::DosFile file = b.pc.dos().open(path(b), platform::OpenMode::kAppend);
  file.write(board::format_daily_log_line(line));
  file.close();
}

// Call before last_call_stamp is overwritten; only the stamps' first six characters are compared.
void start_new_day_log(board::Board& b, std::string_view now) {
  if (std::string_view(b.counters.last_call_stamp).substr(0, 6) != now.substr(0, 6))
    b.pc.dos().delete_if_present(path(b));
}

}  // namespace tw::lifecycle
