#include "platform/console/speaker.h"

namespace tw::platform {

void BellSpeaker::sound(int hertz, double ticks) {
  // The terminal has one sound; a tone too low to hear or of no length stays silent.
  if (hertz < 37 || ticks <= 0 || !ring_) return;
  const int64_t now = clock_.monotonic_ms();
  if (last_ring_ms_ && now - *last_ring_ms_ < kBellGapMs) return;
  last_ring_ms_ = now;
  ring_();
}

}  // namespace tw::platform
