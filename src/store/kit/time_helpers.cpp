/*
 * Turns clock readings into date and duration texts and measures the time passed on a timer that
 * starts again at midnight. ZeroPad does the padding for the other texts; elapsed handles
 * midnight, and SecondsSince rounds and bounds what it returns.
 */
#include "store/kit/time_helpers.h"

#include <algorithm>
#include <cmath>

#include "platform/core/clock.h"

namespace tw::store {
namespace {

constexpr double kSecondsPerDay = 86400.0;

std::string two_digits(int n) {
  return ZeroPad(n, 2);
}

}  // namespace

std::string DateStamp(const platform::Clock& clock) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const platform::DosDate date = clock.date();
  const platform::DosTime time = clock.time_of_day();
  // The clamp keeps the index inside kMonths: a month of 0 reads as "Jan".
  const int month = std::clamp(date.month, 1, 12);
  std::string stamp = kMonths[month - 1];
  stamp += " " + two_digits(date.day) + ", " + ZeroPad(date.year, 4) + " ";
  const std::string minute = two_digits(time.minute);
  if (time.hour == 0) {
    stamp += "12:" + minute + " AM";
  } else if (time.hour <= 11) {
    stamp += two_digits(time.hour) + ":" + minute + " AM";
  } else if (time.hour == 12) {
    stamp += "12:" + minute + " PM";
  } else {
    // Hour 15 becomes "03", while hours 0 and 12 have branches of their own because both show as
    // 12.
    stamp += two_digits(time.hour - 12) + ":" + minute + " PM";
  }
  return stamp;
}

std::string ZeroPad(int64_t number, int width) {
  std::string text = std::to_string(number);
  if (static_cast<int>(text.size()) < width) {
    text.insert(0, static_cast<size_t>(width) - text.size(), '0');
  }
  return text;
}

std::string FormatDuration(int32_t seconds, DurationForm form) {
  const int32_t hours = seconds / 3600;
  const int32_t minutes = seconds % 3600 / 60;
  const int32_t rest = seconds % 60;
  if (form == DurationForm::kClock) {
    return ZeroPad(hours, 2) + ":" + ZeroPad(minutes, 2) + ":" + ZeroPad(rest, 2);
  }
  std::string text;
  // Zero hours or minutes are dropped but seconds stay: 3600 gives "1 hrs, 0 sec."
  if (hours != 0) text += std::to_string(hours) + " hrs, ";
  if (minutes != 0) text += std::to_string(minutes) + " min, ";
  return text + std::to_string(rest) + " sec.";
}

double elapsed(const platform::Clock& clock, double start) {
  const double now = clock.timer();
  const double d = now - start;
  // A start rounded up to a whole second can lie just ahead of now; without this margin it would
  // count as nearly a day. Past midnight, start 86390 and now 10 give 86400 - 86390 + 10 = 20.
  if (d >= -1.0) return d;
  return kSecondsPerDay - start + now;
}

int16_t SecondsSince(const platform::Clock& clock, int32_t start) {
  // Rounded as the board's run-time rounds: halves to the even neighbour.
  const double seconds = std::nearbyint(elapsed(clock, static_cast<double>(start)));
  // The range check comes before the cast because a value outside int16_t cannot be converted to
  // it reliably.
  if (seconds < 0.0 || seconds > 32767.0) return 0;
  return static_cast<int16_t>(seconds);
}

}  // namespace tw::store
