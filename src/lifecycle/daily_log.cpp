/*
 * Binds the store's daily log functions to the board's DOS and its configured text directory.
 */
#include "lifecycle/daily_log.h"

#include "board/board.h"
#include "platform/pc/pc.h"

namespace tw::lifecycle {

void append_daily_log(board::Board& b, const store::DailyLogLine& line) {
  store::append_daily_log(b.pc.dos(), b.config.text_directory, line);
}

// Call this before last_call_stamp moves on to the present call, or the change of day goes unseen.
void start_new_day_log(board::Board& b, std::string_view now) {
  store::start_new_day_log(b.pc.dos(), b.config.text_directory, b.counters.last_call_stamp, now);
}

}  // namespace tw::lifecycle
