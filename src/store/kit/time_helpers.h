#pragma once
// Time accounting and the date and duration texts of the board: DateStamp ("Aug 05, 1992
// 03:07 PM"), FormatDuration, ZeroPad and the timer helpers every waiting loop uses.

#include <cstdint>
#include <string>

namespace tw::platform {
class Clock;
}

namespace tw::store {

enum class DurationForm { kClock, kWords };

// The 21-character date and time text of now.
[[nodiscard]] std::string DateStamp(const platform::Clock& clock);
// "HH:MM:SS", or the words form ("1 hrs, 2 min, 5 sec.").
[[nodiscard]] std::string FormatDuration(int32_t seconds, DurationForm form);
// The number's decimal text left-padded with "0" to the width; never cut.
[[nodiscard]] std::string ZeroPad(int64_t number, int width);

// Seconds since a TIMER reading, across midnight.
[[nodiscard]] double elapsed(const platform::Clock& clock, double start);
// Whole seconds since a whole-second TIMER reading: 0 .. 32767 (0 outside that).
[[nodiscard]] int16_t SecondsSince(const platform::Clock& clock, int32_t start);
}  // namespace tw::store
