/*
 * Sends each port access to the first attached range that holds the port, then lets the interrupt
 * controller run waiting handlers before returning.
 */
#include "platform/core/port_io.h"

#include <algorithm>

#include "platform/core/interrupts.h"

namespace tw::platform {

PortIo::PortIo(InterruptController& cpu) : cpu_(cpu) {}

// The pointer is borrowed: a device must be detached before it is destroyed.
void PortIo::attach(uint16_t first_port, uint16_t last_port, IoDevice* device) {
  ranges_.push_back({first_port, last_port, device});
}

void PortIo::detach(IoDevice* device) {
  ranges_.erase(std::remove_if(ranges_.begin(), ranges_.end(),
                               [device](const Range& r) { return r.device == device; }),
                ranges_.end());
}

uint8_t PortIo::in(uint16_t port) {
  uint8_t value = 0xFF;
  for (const Range& r : ranges_) {
    if (port >= r.first && port <= r.last) {
      value = r.device->in(port);
      break;
    }
  }
  // The value is already taken, so a handler reading the same port cannot change it.
  cpu_.deliver();
  return value;
}

void PortIo::out(uint16_t port, uint8_t value) {
  for (const Range& r : ranges_) {
    if (port >= r.first && port <= r.last) {
      r.device->out(port, value);
      break;
    }
  }
  cpu_.deliver();
}

}  // namespace tw::platform
