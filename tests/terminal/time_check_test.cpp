/*
 * Checks that a call ends, with a notice and an entry in the activity log, once the day's time is
 * used up, and that it goes on while time is left or the level is 90.
 */
#include "terminal/time_check.h"

#include "terminal_fixture.h"

namespace tw::terminal {
namespace {

class TimeCheckTest : public TerminalTest {
 protected:
  TimeCheckTest() {
    // Minutes, indexed by security level / 10: level 10 has 30 and level 90 has 0.
    board.config.time_limits = {20, 30, 40, 50, 60, 70, 80, 90, 100, 0};
    board.call.logon_time = static_cast<int32_t>(clock().timer());
  }
};

TEST_F(TimeCheckTest, EndsTheCallWhenNoTimeIsLeftBelowLevel90) {
  board.user.security_level = 10;
  board.user.seconds_today = 30 * 60;  // the whole allowance of level 10 used earlier today
  screen().locate(1, 1);
  EXPECT_TRUE(time_check(board));
  EXPECT_TRUE(board.call.ending());
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kTimeExpired);
  EXPECT_EQ(row(2), std::string(80, ' '));
  EXPECT_EQ(cells(3, 1, 37), "I am sorry, you have run out of time.");
  EXPECT_TRUE(
      board.activity.contains("\r\x03"
                              "4Time expired!\x03"
                              "0"));
}

TEST_F(TimeCheckTest, TimeLeftOrLevel90KeepsTheCall) {
  board.user.security_level = 10;
  // 1800 seconds allowed less 1795 used leaves 5, which is enough to go on.
  board.user.seconds_today = 30 * 60 - 5;
  EXPECT_FALSE(time_check(board));
  board.user.security_level = 90;  // no time limit, even with an allowance of 0
  board.user.seconds_today = 0;
  EXPECT_FALSE(time_check(board));
  EXPECT_FALSE(board.call.ending());
  EXPECT_EQ(row(1), std::string(80, ' '));
}

}  // namespace
}  // namespace tw::terminal
