#pragma once
// A simulated PC with nothing but the virtual clock, the headless screen and a scripted
// launcher: for tests of devices (UARTs, lines, drivers) that need no drive.

#include <memory>

#include "platform/line/test_line.h"
#include "platform/pc/pc.h"
#include "platform/pc/scripted_wait.h"

namespace tw::testing {

class BarePc {
 public:
  BarePc();
  ~BarePc();
  [[nodiscard]] platform::Pc& pc() { return *pc_; }
  [[nodiscard]] platform::VirtualClock& clock() { return waits_->clock(); }
  // What the PC does when the program waits and nothing is ready (see ScriptedWait).
  void set_idle_handler(std::function<void(int timeout_ms)> handler) {
    waits_->set_idle_handler(std::move(handler));
  }
  // A test line on a COM port (1-4), replacing what was there.
  platform::TestLine& attach_test_line(int com = 1);

 private:
  platform::ScriptedWait* waits_ = nullptr;
  std::unique_ptr<platform::Pc> pc_;
};

}  // namespace tw::testing
