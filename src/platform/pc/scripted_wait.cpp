/*
 * Passes a simulated PC's waits without blocking, moving the virtual clock or letting the test's
 * script act.
 */
#include "platform/pc/scripted_wait.h"

#include <algorithm>
#include <stdexcept>

namespace tw::platform {

void ScriptedWait::wait(EventLoop& events, int timeout_ms) {
  if (events.wait(0)) return;
  int64_t limit = timeout_ms;
  const int64_t to_deadline = events.ms_to_deadline();
  // A limit of -1 gives way to a device deadline: -1 with 250 ms to go becomes 250.
  if (to_deadline >= 0 && (limit < 0 || to_deadline < limit)) limit = to_deadline;
  const int limit_ms = static_cast<int>(std::min<int64_t>(limit, 1'000'000'000));
  if (idle_handler_) {
    idle_handler_(limit_ms);
  } else if (limit_ms < 0) {
    throw std::logic_error("the program waits for input that nothing will ever send");
  } else {
    clock_.advance_ms(limit_ms);
  }
  events.wait(0);
}

ScriptedWait& simulate_time(Pc::Devices& devices, DosDate date, DosTime time) {
  auto clock = std::make_unique<VirtualClock>(date, time);
  auto waits = std::make_unique<ScriptedWait>(*clock);
  // Taken before the move, which hands over the pointer and leaves the object in place.
  ScriptedWait& ref = *waits;
  devices.clock = std::move(clock);
  devices.waits = std::move(waits);
  return ref;
}

}  // namespace tw::platform
