/*
 * Puts a Pc together from simulated devices and keeps plain pointers or references to parts that
 * the Pc then owns.
 */
#include "support/bare_pc.h"

namespace tw::testing {

BarePc::BarePc() {
  platform::Pc::Devices devices;
  waits_ = &platform::simulate_time(devices);
  devices.speaker = std::make_unique<platform::RecordingSpeaker>();
  devices.launcher = std::make_unique<platform::ScriptedLauncher>();
  pc_ = std::make_unique<platform::Pc>(std::move(devices));
}

BarePc::~BarePc() = default;

platform::TestLine& BarePc::attach_test_line(int com) {
  auto line = std::make_unique<platform::TestLine>();
  // Taken before the move, which leaves line null.
  platform::TestLine& ref = *line;
  pc_->attach_line(com, std::move(line));
  return ref;
}

}  // namespace tw::testing
