/*
 * Checks which keystrokes let a caller through and when repeated calls from one address are
 * refused. Times are passed to admit as plain numbers, so windows and blocks are tested without
 * waiting.
 */
#include "platform/modem/caller_gate.h"

#include <gtest/gtest.h>

namespace tw::platform {
namespace {

TEST(EscGate, PassesOnEscTwiceInARowOrReturnAsCrOrLf) {
  // Arrow keys send ESC too, but the [A between two of them breaks the row, so they do not pass.
  const std::pair<std::string, bool> cases[] = {
      {"\x1b\x1b", true},
      {"\r", true},
      {"\n", true},
      {"\r\n", true},
      {"abc\n", true},
      {"abc\x1b\x1b", true},
      {"\x1b[A\x1b[B", false},
      {"\x1b", false},
      {"x\x1bx\x1b", false},
      {"", false},
  };
  for (const auto& [typed, passes] : cases) {
    EscGate gate;
    for (char c : typed)
      gate.feed(static_cast<uint8_t>(c));
    EXPECT_EQ(gate.passed(), passes) << ::testing::PrintToString(typed);
  }
}

TEST(ConnectionLimiter, TurnsAwayTheFourthCallWithinTheWindowForTheBlockTime) {
  ConnectionLimiter limiter({4, 180'000, 600'000});
  EXPECT_TRUE(limiter.admit("10.0.0.5", 0));
  EXPECT_TRUE(limiter.admit("10.0.0.5", 60'000));
  EXPECT_TRUE(limiter.admit("10.0.0.5", 120'000));
  EXPECT_TRUE(limiter.admit("10.0.0.6", 120'000));  // other addresses are not affected
  EXPECT_FALSE(limiter.admit("10.0.0.5", 170'000));
  // The block runs from the refusal at 170'000 to 770'000. This call, one unit short of that, is
  // refused and does not extend it.
  EXPECT_FALSE(limiter.admit("10.0.0.5", 170'000 + 599'999));
  EXPECT_TRUE(limiter.admit("10.0.0.5", 170'000 + 600'000));

  // Calls spread wider than the window are never counted together.
  ConnectionLimiter spread({4, 180'000, 600'000});
  // Four calls 61'000 apart span 183'000, more than the window of 180'000, so at most three fall
  // inside it.
  for (int i = 0; i < 20; ++i)
    EXPECT_TRUE(spread.admit("10.0.0.7", int64_t{i} * 61'000)) << i;
}

TEST(ConnectionLimiter, ForgetsOldAddressesUnderAFlood) {
  ConnectionLimiter limiter({4, 180'000, 600'000});
  for (int i = 0; i < 4; ++i)
    (void)limiter.admit("blocked", 0);
  ASSERT_FALSE(limiter.admit("blocked", 0));
  // Every address here is new, so without a cap the count would pass three times the limit.
  for (int i = 0; i < 3 * static_cast<int>(ConnectionLimiter::kMaxAddresses); ++i)
    (void)limiter.admit("flood-" + std::to_string(i), 1000 + i);
  EXPECT_LE(limiter.addresses(), ConnectionLimiter::kMaxAddresses);
}

}  // namespace
}  // namespace tw::platform
