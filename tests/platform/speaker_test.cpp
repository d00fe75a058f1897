// The console bell that stands in for the PC speaker.
#include "platform/console/speaker.h"

#include <gtest/gtest.h>

namespace tw::platform {
namespace {

TEST(BellSpeaker, RingsForAudibleTonesAtMostOnceInItsGap) {
  VirtualClock clock;
  int rings = 0;
  BellSpeaker speaker([&rings] { ++rings; }, clock);
  speaker.sound(20, 1);   // too low to hear
  speaker.sound(800, 0);  // no length
  EXPECT_EQ(rings, 0);
  // A page tone at every prompt of a caller typing fast: one ring, then silence until the gap
  // has passed.
  for (int i = 0; i < 10; ++i) {
    speaker.sound(350 * (i + 1), 0.4);
    clock.advance_ms(200);
  }
  EXPECT_EQ(rings, 1);
  clock.advance_ms(BellSpeaker::kBellGapMs);
  speaker.sound(2000, 1);
  EXPECT_EQ(rings, 2);
}

}  // namespace
}  // namespace tw::platform
