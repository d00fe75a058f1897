#include "platform/console/speaker.h"

namespace tw::platform {

void BellSpeaker::sound(int hertz, double ticks) {
  // The terminal has one sound; a tone too low to hear or of no length stays silent.
  if (hertz >= 37 && ticks > 0 && ring_) ring_();
}

}  // namespace tw::platform
