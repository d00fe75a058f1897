#pragma once
// The caller's time left today, and the board's wait of a few seconds.

#include <cstdint>

namespace tw::platform {
class Pc;
}

namespace tw::store {
struct BoardConfig;
struct UserRecord;
}  // namespace tw::store

namespace tw::board {

struct Board;

// Waits until more than n seconds have passed by TIMER (blocking in the PC's wait for the time
// still missing, at least 1 ms a round, never spinning; keys and line bytes arriving meanwhile
// stay buffered).
void WaitSeconds(platform::Pc& pc, double n);
// Seconds the current caller has left today: the allowance (the user's own daily limit, or the
// time-limit table's entry for the security level) in seconds, less the seconds of this call
// and of earlier calls today, plus the bonus seconds. 0 when nothing is left. The count is
// worked out in 32 bits, so allowances above 546 minutes (up to the 1440 of a whole day) work:
// a caller with more than 31999 seconds left gets 31999 until the true figure drops below it.
[[nodiscard]] int16_t TimeLeft(const Board& board);

// The parts of TimeLeft: the daily allowance in minutes for a user (the user's own limit when
// not 0, else the table entry for security level \ 10, levels outside 0..99 taking the nearest
// entry), and the seconds left from it.
[[nodiscard]] int32_t daily_allowance(const store::UserRecord& user,
                                      const store::BoardConfig& config);
[[nodiscard]] int16_t time_left(int32_t allowance_minutes, int32_t seconds_on,
                                int32_t bonus_seconds, int32_t seconds_today);

}  // namespace tw::board
