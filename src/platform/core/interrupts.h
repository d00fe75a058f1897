#pragma once
// The CPU's interrupt flag, the interrupt vector table and the 8259 interrupt controller.
// Devices raise IRQ lines; the PC delivers a pending, unmasked interrupt by running the
// handler installed on its vector, only while interrupts are enabled and never while the program
// itself is running: during a call into the PC (port I/O, STI) and while waiting.

#include <cstdint>
#include <functional>
#include <map>

namespace tw::platform {

class InterruptController {
 public:
  using Handler = std::function<void()>;

  // INT 21h AH=35h / AH=25h.
  [[nodiscard]] Handler vector(int number) const;
  void set_vector(int number, Handler handler);

  // CLI / STI. STI delivers what became pending while interrupts were off.
  void disable() { enabled_ = false; }
  void enable();
  [[nodiscard]] bool enabled() const { return enabled_; }

  // A device's IRQ line (0-7): asserted while the device wants service.
  void set_irq(int irq, bool asserted);

  // The 8259 at ports 20h and 21h.
  [[nodiscard]] uint8_t mask() const { return mask_; }
  void set_mask(uint8_t mask) { mask_ = mask; }
  void end_of_interrupt();

  // Runs the handler of each asserted, unmasked IRQ (vector 8 + irq) while interrupts are
  // enabled and no handler is running. (Called after every port access: the common case of
  // nothing to do is decided here.)
  void deliver() {
    if (in_handler_ || !enabled_ || (asserted_ & ~mask_ & ~in_service_) == 0) return;
    deliver_pending();
  }

 private:
  void deliver_pending();
  std::map<int, Handler> vectors_;
  bool enabled_ = true;
  uint8_t mask_ = 0xB8;  // as DOS leaves it: the timer, keyboard, cascade, COM ports masked
  uint8_t asserted_ = 0;
  uint8_t in_service_ = 0;
  bool in_handler_ = false;
};

}  // namespace tw::platform
