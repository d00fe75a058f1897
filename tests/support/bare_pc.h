#pragma once
// A simulated PC with nothing but the virtual clock, the headless screen and a scripted
// launcher: for tests of devices (UARTs, lines, drivers) that need no drive.

#include <memory>

#include "platform/line/test_line.h"
#include "platform/pc/pc.h"

namespace tw::testing {

class BarePc {
 public:
  BarePc();
  ~BarePc();
  [[nodiscard]] platform::Pc& pc() { return *pc_; }
  [[nodiscard]] platform::VirtualClock& clock() { return *clock_; }
  // A test line on a COM port (1-4), replacing what was there.
  platform::TestLine& attach_test_line(int com = 1);

 private:
  platform::VirtualClock* clock_ = nullptr;
  std::unique_ptr<platform::Pc> pc_;
};

}  // namespace tw::testing
