#include "board/call_time.h"

#include <algorithm>
#include <cmath>

#include "board/board.h"
#include "platform/core/clock.h"
#include "platform/pc/pc.h"
#include "store/kit/time_helpers.h"

namespace tw::board {

void WaitSeconds(platform::Pc& pc, double n) {
  const double start = pc.clock().timer();
  for (;;) {
    const double so_far = store::elapsed(pc.clock(), start);
    if (so_far > n) return;
    // TIMER moves in steps of about 55 ms, so the last waits may be short ones; each still
    // blocks in the PC's wait.
    const double remaining_ms = std::ceil((n - so_far) * 1000.0);
    pc.wait(static_cast<int>(std::clamp(remaining_ms, 1.0, 86'400'000.0)));
  }
}

int32_t daily_allowance(const store::UserRecord& user, const store::BoardConfig& config) {
  if (user.max_minutes_per_day != 0) return user.max_minutes_per_day;
  const int index = std::clamp(user.security_level / 10, 0, 9);
  return config.time_limits[static_cast<size_t>(index)];
}

int16_t time_left(int32_t allowance_minutes, int32_t seconds_on, int32_t bonus_seconds,
                  int32_t seconds_today) {
  const int64_t left = int64_t{allowance_minutes} * 60 - seconds_on + bonus_seconds - seconds_today;
  if (left <= 0) return 0;
  // Large allowances (above 546 minutes a day) leave more than a 16-bit count can show; the
  // caller then has 31999 seconds left until the true figure drops below that.
  return static_cast<int16_t>(std::min<int64_t>(left, 31999));
}

int16_t TimeLeft(const Board& board) {
  return time_left(daily_allowance(board.user, board.config),
                   store::SecondsSince(board.pc.clock(), board.call.logon_time),
                   board.call.bonus_seconds, board.user.seconds_today);
}

}  // namespace tw::board
