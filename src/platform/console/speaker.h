#pragma once
// The PC speaker: SOUND frequency, duration in timer ticks.

#include <functional>
#include <vector>

namespace tw::platform {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void sound(int hertz, double ticks) = 0;
};

// Every tone becomes one ring of the console bell (or nothing when no bell is wanted).
class BellSpeaker final : public Speaker {
 public:
  explicit BellSpeaker(std::function<void()> ring) : ring_(std::move(ring)) {}
  void sound(int hertz, double ticks) override;

 private:
  std::function<void()> ring_;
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
