#include "platform/core/interrupts.h"

namespace tw::platform {

InterruptController::Handler InterruptController::vector(int number) const {
  const auto it = vectors_.find(number);
  return it == vectors_.end() ? Handler{} : it->second;
}

void InterruptController::set_vector(int number, Handler handler) {
  if (handler) {
    vectors_[number] = std::move(handler);
  } else {
    vectors_.erase(number);
  }
}

void InterruptController::enable() {
  enabled_ = true;
  deliver();
}

void InterruptController::set_irq(int irq, bool asserted) {
  const auto bit = static_cast<uint8_t>(1u << (irq & 7));
  asserted_ = asserted ? (asserted_ | bit) : (asserted_ & ~bit);
}

void InterruptController::end_of_interrupt() {
  // Non-specific EOI: clears the highest-priority (lowest-numbered) line in service.
  for (int irq = 0; irq < 8; ++irq) {
    const auto bit = static_cast<uint8_t>(1u << irq);
    if (in_service_ & bit) {
      in_service_ &= static_cast<uint8_t>(~bit);
      return;
    }
  }
}

void InterruptController::deliver_pending() {
  if (in_handler_) return;
  for (int rounds = 0; rounds < 64 && enabled_; ++rounds) {
    const uint8_t pending =
        asserted_ & static_cast<uint8_t>(~mask_) & static_cast<uint8_t>(~in_service_);
    if (pending == 0) return;
    int irq = 0;
    while (!(pending & (1u << irq)))
      ++irq;
    const auto bit = static_cast<uint8_t>(1u << irq);
    in_service_ |= bit;
    const Handler handler = vector(8 + irq);
    if (!handler) {
      // Nobody installed a handler: the line stays in service until something sends an EOI.
      return;
    }
    // The CPU clears the interrupt flag on entry; IRET restores it, also when the handler
    // is left by an exception.
    struct Iret {
      InterruptController& cpu;
      ~Iret() {
        cpu.enabled_ = true;
        cpu.in_handler_ = false;
      }
    };
    in_handler_ = true;
    enabled_ = false;
    const Iret iret{*this};
    handler();
  }
}

}  // namespace tw::platform
