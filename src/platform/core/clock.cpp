/*
 * Supplies wall time and a monotonic count from either the host's clocks or a counter moved by
 * hand. SystemClock reads the host anew on each call, so a date and a time fetched separately may
 * fall on either side of midnight. VirtualClock holds a day number and the milliseconds within
 * that day, converting to and from calendar dates with the two civil helpers. Both pass their time
 * of day through quantise_to_ticks for timer().
 */
#include "platform/core/clock.h"

#include <cmath>
#include <ctime>

namespace tw::platform {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;

// Days since 1970-01-01 of a civil date, and back (the proleptic Gregorian calendar).
int64_t days_from_civil(int y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last.
  y -= m <= 2 ? 1 : 0;
  // C++ division truncates toward zero; the shift by 399 makes negative years round down instead.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // The fraction gives the days before a month counted from March: April is 1, and (153 + 2) / 5 =
  // 31.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

DosDate civil_from_days(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Leap days are taken out before dividing by 365, so the last day of a leap year does not spill
  // into the next.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  return {y, m, d};
}

struct LocalNow {
  std::tm tm{};
  int64_t ms_of_day = 0;
};

LocalNow local_now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  LocalNow now;
  localtime_r(&ts.tv_sec, &now.tm);
  now.ms_of_day = (static_cast<int64_t>(now.tm.tm_hour) * 3600 + now.tm.tm_min * 60 +
                   std::min(now.tm.tm_sec, 59)) *
                      1000 +
                  ts.tv_nsec / 1'000'000;
  return now;
}

}  // namespace

double quantise_to_ticks(double seconds_since_midnight) {
  // Rounds down to a tick already reached: 1.0 s is 18.2 ticks, so 18 ticks or about 0.989 s is
  // returned.
  const double ticks = std::floor(seconds_since_midnight * kTicksPerSecond);
  const double t = ticks / kTicksPerSecond;
  return t < 86400.0 ? t : 0.0;
}

double SystemClock::timer() const {
  return quantise_to_ticks(static_cast<double>(local_now().ms_of_day) / 1000.0);
}

DosDate SystemClock::date() const {
  const std::tm tm = local_now().tm;
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

DosTime SystemClock::time_of_day() const {
  const std::tm tm = local_now().tm;
  return {tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59)};
}

int64_t SystemClock::monotonic_ms() const {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

int64_t SystemClock::coarse_monotonic_ms() const {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

VirtualClock::VirtualClock(DosDate date, DosTime time) {
  set(date, time);
}

// Leaves monotonic_ms_ alone, so changing the date or time does not disturb deadlines.
void VirtualClock::set(DosDate date, DosTime time) {
  days_since_epoch_ = days_from_civil(date.year, date.month, date.day);
  ms_of_day_ = (static_cast<int64_t>(time.hour) * 3600 + time.minute * 60 + time.second) * 1000;
}

void VirtualClock::advance_ms(int64_t ms) {
  // Ignoring zero and negative steps keeps the monotonic count from going back.
  if (ms <= 0) return;
  monotonic_ms_ += ms;
  ms_of_day_ += ms;
  // Whole days are carried before the remainder is taken: 23:59:59 plus 2000 ms makes 86,401,000,
  // which is one day and 1000 ms.
  days_since_epoch_ += ms_of_day_ / kMsPerDay;
  ms_of_day_ %= kMsPerDay;
}

double VirtualClock::timer() const {
  return quantise_to_ticks(static_cast<double>(ms_of_day_) / 1000.0);
}

DosDate VirtualClock::date() const {
  return civil_from_days(days_since_epoch_);
}

DosTime VirtualClock::time_of_day() const {
  const int64_t s = ms_of_day_ / 1000;
  return {static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60), static_cast<int>(s % 60)};
}

}  // namespace tw::platform
