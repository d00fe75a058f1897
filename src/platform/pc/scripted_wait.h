#pragma once
// The wait of a simulated PC (a test's, a fuzz target's, a benchmark's): time is a virtual clock
// and nothing blocks. A wait takes what the devices have; when nothing is ready, the idle handler
// (the test's script) decides what happens, then the timers that are due run.

#include <functional>
#include <memory>

#include "platform/core/clock.h"
#include "platform/pc/pc.h"

namespace tw::platform {

class ScriptedWait final : public WaitPolicy {
 public:
  explicit ScriptedWait(VirtualClock& clock) : clock_(clock) {}

  // What happens when the program waits and nothing is ready: typically the script feeds keys
  // or moves the clock. The handler gets the wait's limit in milliseconds, lowered to the
  // devices' nearest deadline (-1 none). Without a handler the clock is advanced to the limit,
  // and a wait with no limit is a test failure (std::logic_error): nothing will ever answer it.
  void set_idle_handler(std::function<void(int timeout_ms)> handler) {
    idle_handler_ = std::move(handler);
  }
  [[nodiscard]] VirtualClock& clock() { return clock_; }

  void wait(EventLoop& events, int timeout_ms) override;

 private:
  VirtualClock& clock_;
  std::function<void(int)> idle_handler_;
};

// A simulated PC's devices: a virtual clock starting at the given date and time, and the
// scripted wait on it, which is returned (it lives as long as the PC made from the devices).
ScriptedWait& simulate_time(Pc::Devices& devices, DosDate date = {1992, 8, 5},
                            DosTime time = {15, 7, 0});

}  // namespace tw::platform
