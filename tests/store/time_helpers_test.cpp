/*
 * Covers the clock and time arithmetic of the board: date stamps, durations, padding, seconds
 * elapsed, waiting, and the time a caller has left. Virtual clocks set to chosen moments make the
 * results repeatable and let the tests cross midnight, where the timer starts again from zero.
 * Waiting also needs a scripted device whose idle handler moves that clock on, and the time-left
 * tests use plain numbers.
 */
#include "store/kit/time_helpers.h"
#include "board/call_time.h"

#include <gtest/gtest.h>

#include "platform/pc/pc.h"
#include "platform/pc/scripted_wait.h"
#include "store/system/board_config.h"
#include "store/users/user_record.h"

namespace tw::store {
namespace {

using platform::DosDate;
using platform::DosTime;
using platform::VirtualClock;

TEST(DateStamp, WritesTwentyOneCharactersWithATwelveHourClock) {
  // Hours 0 and 12 both show as 12, with AM and PM telling them apart. Seconds are cut, not
  // rounded: 12:00:59 stays 12:00.
  const std::vector<std::tuple<DosDate, DosTime, std::string>> cases = {
      {{1992, 8, 5}, {15, 7, 0}, "Aug 05, 1992 03:07 PM"},
      {{1992, 1, 1}, {0, 0, 0}, "Jan 01, 1992 12:00 AM"},
      {{1999, 12, 31}, {12, 0, 59}, "Dec 31, 1999 12:00 PM"},
      {{2024, 2, 29}, {13, 5, 0}, "Feb 29, 2024 01:05 PM"},
      {{2000, 10, 10}, {9, 30, 0}, "Oct 10, 2000 09:30 AM"},
      {{2000, 5, 9}, {11, 59, 0}, "May 09, 2000 11:59 AM"},
      {{2000, 6, 9}, {23, 59, 0}, "Jun 09, 2000 11:59 PM"},
  };
  for (const auto& [date, time, expected] : cases) {
    const VirtualClock clock(date, time);
    EXPECT_EQ(DateStamp(clock), expected);
    EXPECT_EQ(DateStamp(clock).size(), 21U);
  }
}

TEST(FormatDuration, ClockAndWordsForms) {
  // The words form drops hours and minutes that are zero but keeps the seconds, so 3600 gives "1
  // hrs, 0 sec.". The clock form lets the hours grow past two digits.
  const std::vector<std::tuple<int32_t, std::string, std::string>> cases = {
      {0, "00:00:00", "0 sec."},
      {65, "00:01:05", "1 min, 5 sec."},
      {3600, "01:00:00", "1 hrs, 0 sec."},
      {3725, "01:02:05", "1 hrs, 2 min, 5 sec."},
      {86399, "23:59:59", "23 hrs, 59 min, 59 sec."},
      {360000, "100:00:00", "100 hrs, 0 sec."},
  };
  for (const auto& [seconds, clock_form, words_form] : cases) {
    EXPECT_EQ(FormatDuration(seconds, DurationForm::kClock), clock_form) << seconds;
    EXPECT_EQ(FormatDuration(seconds, DurationForm::kWords), words_form) << seconds;
  }
}

TEST(ZeroPad, PadsButNeverCuts) {
  EXPECT_EQ(ZeroPad(7, 2), "07");
  EXPECT_EQ(ZeroPad(7, 0), "7");
  EXPECT_EQ(ZeroPad(123, 2), "123");
  // The minus sign counts as a character and the zeros go in front of it: "-5" needs one more to
  // reach three.
  EXPECT_EQ(ZeroPad(-5, 3), "0-5");
  EXPECT_EQ(ZeroPad(1992, 4), "1992");
}

TEST(SecondsSince, CountsAcrossMidnightAndStaysInSixteenBits) {
  VirtualClock clock({1992, 8, 5}, {23, 59, 50});
  // Adding 0.5 rounds to the nearest second, because the cast alone would cut a timer value just
  // below 86390 down to 86389.
  const auto start = static_cast<int32_t>(clock.timer() + 0.5);
  clock.advance_seconds(20);  // 00:00:10
  // The timer now reads 10, so the difference is 10 - 86390 = -86380; adding the day's 86400
  // seconds gives 20.
  EXPECT_EQ(SecondsSince(clock, start), 20);
  EXPECT_NEAR(elapsed(clock, 86390.0), 20.0, 0.06);

  VirtualClock day({1992, 8, 5}, {8, 0, 0});
  EXPECT_EQ(SecondsSince(day, 8 * 3600 - 32767), 32767);
  EXPECT_EQ(SecondsSince(day, 8 * 3600 - 32768), 0);
  // Taken across midnight, this start would lie 86399 seconds back, more than sixteen bits hold,
  // so the answer is 0.
  EXPECT_EQ(SecondsSince(day, 8 * 3600 + 1), 0);  // a start just ahead of now
}

TEST(WaitSeconds, BlocksUntilMoreThanTheTimeHasPassed) {
  for (const double n : {0.0, 1.0, 3.0, 59.9}) {
    platform::Pc::Devices devices;
    // The clock starts two seconds before midnight, so the waits of 3 and 59.9 seconds run across
    // it.
    platform::ScriptedWait& scripted =
        platform::simulate_time(devices, DosDate{1992, 8, 5}, DosTime{23, 59, 58});
    platform::Pc pc(std::move(devices));
    int waits = 0;
    scripted.set_idle_handler([&](int timeout_ms) {
      ++waits;
      // A timeout of zero would not move the clock, and the wait would not end.
      ASSERT_GE(timeout_ms, 1);
      scripted.clock().advance_ms(timeout_ms);
    });
    const double start = pc.clock().timer();
    // The lateness is measured on the monotonic count, which does not start again at midnight as
    // timer() does.
    const int64_t before = pc.clock().monotonic_ms();
    board::WaitSeconds(pc, n);
    EXPECT_GT(elapsed(pc.clock(), start), n) << n;
    // Never more than one timer tick late, and a handful of waits rather than a spin.
    EXPECT_LE(pc.clock().monotonic_ms() - before, static_cast<int64_t>(n * 1000) + 56) << n;
    EXPECT_LE(waits, 60) << n;
  }
}

TEST(TimeLeft, AllowanceLessTimeUsedPlusBonus) {
  BoardConfig config;
  config.time_limits = {15, 30, 45, 60, 60, 75, 90, 120, 180, 240};
  UserRecord user;
  user.security_level = 35;
  EXPECT_EQ(board::daily_allowance(user, config), 60);
  user.max_minutes_per_day = 30;  // the user's own limit overrides the table
  EXPECT_EQ(board::daily_allowance(user, config), 30);
  // Zero means no limit of the user's own, so the table decides again.
  user.max_minutes_per_day = 0;
  user.security_level = 250;  // out of range: the last entry, not past the table
  EXPECT_EQ(board::daily_allowance(user, config), 240);
  user.security_level = -4;
  EXPECT_EQ(board::daily_allowance(user, config), 15);

  struct Case {
    int32_t allowance, on, bonus, today;
    int16_t left;
  };
  // The result is allowance * 60 - on + bonus - today, held between 0 and 31999. The second row
  // gives 3600 - 600 + 300 - 1200 = 2100. The limit is applied last: in the 80000 row 86400 -
  // 80000 leaves 6400, whereas cutting the allowance to 31999 first would leave nothing.
  for (const Case& c : std::vector<Case>{
           {60, 0, 0, 0, 3600},
           {60, 600, 300, 1200, 2100},
           {60, 3600, 0, 0, 0},     // used up
           {60, 3000, 0, 1200, 0},  // over: never negative
           {0, 0, 0, 0, 0},
           {-5, 0, 0, 0, 0},
           {533, 0, 0, 0, 31980},
           {546, 0, 0, 0, 31999},
           {600, 0, 0, 0, 31999},      // more than a 16-bit count holds
           {1440, 80000, 0, 0, 6400},  // a whole day's allowance late in the day
           {1440, 0, 14400, 32767, 31999},
       }) {
    EXPECT_EQ(board::time_left(c.allowance, c.on, c.bonus, c.today), c.left)
        << c.allowance << " " << c.on << " " << c.bonus << " " << c.today;
  }
}

}  // namespace
}  // namespace tw::store
