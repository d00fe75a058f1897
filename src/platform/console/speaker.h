#pragma once
// The PC speaker: SOUND frequency, duration in timer ticks.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/clock.h"

namespace tw::platform {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void sound(int hertz, double ticks) = 0;
};

// A tone becomes one ring of the console bell (or nothing when no bell is wanted), at most one
// ring every kBellGapMs: while a page is pending every prompt sounds the page tone, and a caller
// typing fast must not make the sysop's terminal ring without end.
class BellSpeaker final : public Speaker {
 public:
  static constexpr int64_t kBellGapMs = 3000;
  BellSpeaker(std::function<void()> ring, const Clock& clock)
      : ring_(std::move(ring)), clock_(clock) {}
  void sound(int hertz, double ticks) override;

 private:
  std::function<void()> ring_;
  const Clock& clock_;
  std::optional<int64_t> last_ring_ms_;  // none before the first ring
};

struct Tone {
  int hertz = 0;
  double ticks = 0;
  bool operator==(const Tone&) const = default;
};

// Records the tones for tests.
class RecordingSpeaker final : public Speaker {
 public:
  void sound(int hertz, double ticks) override { tones_.push_back({hertz, ticks}); }
  [[nodiscard]] const std::vector<Tone>& tones() const { return tones_; }
  void clear() { tones_.clear(); }

 private:
  std::vector<Tone> tones_;
};

}  // namespace tw::platform
