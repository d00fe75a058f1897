#include "platform/line/uart_8250.h"

#include <algorithm>

namespace tw::platform {

namespace {
constexpr uint8_t kDr = 0x01;
constexpr uint8_t kThre = 0x20;
constexpr uint8_t kTemt = 0x40;
constexpr uint8_t kCts = 0x10;
constexpr uint8_t kDsr = 0x20;
constexpr uint8_t kRi = 0x40;
constexpr uint8_t kDcd = 0x80;
}  // namespace

Uart8250::Uart8250(uint16_t base, const Clock& clock, LineBackend& backend,
                   std::function<void()> irq_changed)
    : base_(base), clock_(clock), backend_(backend), irq_changed_(std::move(irq_changed)) {
  credit_ms_ = clock_.monotonic_ms();
  credit_ = frame_cost() * kReceiveBurst;
  backend_.set_change_listener([this] { backend_changed(); });
  forward_line();
  forward_modem_control();
  sample_modem_status();
  msr_delta_ = 0;  // what the line shows at power-on is no change
  load_receiver();
}

Uart8250::~Uart8250() {
  backend_.set_change_listener({});
}

int32_t Uart8250::bits_per_second() const {
  const int divisor = (dlm_ << 8) | dll_;
  return divisor == 0 ? 0 : 115200 / divisor;
}

int64_t Uart8250::frame_cost() const {
  const int data_bits = 5 + (lcr_ & 0x03);
  const int parity_bits = (lcr_ & 0x08) ? 1 : 0;
  const int stop_bits = (lcr_ & 0x04) ? 2 : 1;
  return int64_t{1 + data_bits + parity_bits + stop_bits} * 1000;
}

uint8_t Uart8250::pending_iir() const {
  if ((ier_ & 0x04) && line_errors_) return 0x06;
  if ((ier_ & 0x01) && rbr_full_) return 0x04;
  if ((ier_ & 0x02) && thre_pending_) return 0x02;
  if ((ier_ & 0x08) && msr_delta_) return 0x00;
  return 0x01;
}

bool Uart8250::drives_irq() const {
  return (mcr_ & 0x08) && pending_iir() != 0x01;
}

void Uart8250::update_irq() {
  const bool now = drives_irq();
  if (now == irq_) return;
  irq_ = now;
  if (irq_changed_) irq_changed_();
}

void Uart8250::raise_line_status(uint8_t errors) {
  line_errors_ |= errors & 0x1E;
  update_irq();
}

void Uart8250::sample_modem_status() {
  uint8_t now = 0;
  if (backend_.clear_to_send()) now |= kCts;
  if (backend_.data_set_ready()) now |= kDsr;
  if (backend_.ring_indicator()) now |= kRi;
  if (backend_.carrier()) now |= kDcd;
  const uint8_t changed = now ^ msr_;
  if (changed & kCts) msr_delta_ |= 0x01;
  if (changed & kDsr) msr_delta_ |= 0x02;
  if ((changed & kRi) && !(now & kRi)) msr_delta_ |= 0x04;  // trailing edge of a ring
  if (changed & kDcd) msr_delta_ |= 0x08;
  msr_ = now;
}

void Uart8250::try_transmit() {
  if (!thr_full_ || !backend_.can_transmit()) return;
  thr_full_ = false;
  thre_pending_ = true;
  backend_.transmit(thr_);
}

void Uart8250::refill_credit() {
  const int64_t cap = frame_cost() * kReceiveBurst;
  // A full budget cannot grow: the clock is left alone (the registers are read for every byte
  // sent, and reading the time is the dearest part of that). spend_credit() restarts the count.
  if (credit_ >= cap) {
    credit_ = cap;
    return;
  }
  const int64_t now = clock_.monotonic_ms();
  const int64_t elapsed = std::max<int64_t>(0, now - credit_ms_);
  credit_ms_ = now;
  // bits per second * ms = milli-bits
  credit_ = std::min(cap, credit_ + elapsed * bits_per_second());
}

void Uart8250::spend_credit() {
  // From a full budget, time starts to count again now.
  if (credit_ >= frame_cost() * kReceiveBurst) credit_ms_ = clock_.monotonic_ms();
  credit_ -= frame_cost();
}

bool Uart8250::load_receiver() {
  if (rbr_full_) return false;
  // Nothing on the wire: no byte is due and no time needs to be waited for. (The registers are
  // read for every byte sent, so this is the common case.)
  if (!backend_.has_received()) {
    wake_at_ms_ = -1;
    return false;
  }
  const bool paced = backend_.receive_paced() && bits_per_second() > 0;
  if (paced) {
    refill_credit();
    const int64_t cost = frame_cost();
    if (credit_ < cost) {
      const int64_t bps = bits_per_second();
      wake_at_ms_ = credit_ms_ + (cost - credit_ + bps - 1) / bps;
      return false;
    }
  }
  wake_at_ms_ = -1;
  const std::optional<uint8_t> byte = backend_.receive();
  if (!byte) return false;
  if (paced) spend_credit();
  rbr_ = *byte;
  rbr_full_ = true;
  return true;
}

void Uart8250::backend_changed() {
  sample_modem_status();
  try_transmit();
  load_receiver();
  update_irq();
}

void Uart8250::forward_line() {
  const int32_t bps = bits_per_second();
  if (bps == 0) return;  // a zero divisor stops the baud generator: nothing to tell the wire
  const int lcr = lcr_ & 0x7F;
  if (bps == sent_bps_ && lcr == sent_lcr_) return;
  // Credit earned at the old rate stays earned.
  refill_credit();
  sent_bps_ = bps;
  sent_lcr_ = lcr;
  backend_.set_line(bps, static_cast<uint8_t>(lcr));
}

void Uart8250::forward_modem_control() {
  const int control = mcr_ & 0x03;
  if (control == sent_modem_control_) return;
  sent_modem_control_ = control;
  backend_.set_modem_control((control & 0x01) != 0, (control & 0x02) != 0);
}

uint8_t Uart8250::in(uint16_t port) {
  uint8_t value = 0xFF;
  switch (port - base_) {
    case 0:
      if (dlab()) return dll_;
      value = rbr_;
      rbr_full_ = false;
      load_receiver();
      break;
    case 1:
      return dlab() ? dlm_ : ier_;
    case 2:
      load_receiver();  // a frame that is due by now has arrived
      value = pending_iir();
      if (value == 0x02) thre_pending_ = false;
      break;
    case 3:
      return lcr_;
    case 4:
      return mcr_;
    case 5:
      load_receiver();
      value = static_cast<uint8_t>((rbr_full_ ? kDr : 0) | line_errors_ |
                                   (thr_full_ ? 0 : kThre | kTemt));
      line_errors_ = 0;
      break;
    case 6:
      sample_modem_status();
      value = msr_ | msr_delta_;
      msr_delta_ = 0;
      break;
    default:
      return 0xFF;
  }
  update_irq();
  return value;
}

void Uart8250::out(uint16_t port, uint8_t value) {
  switch (port - base_) {
    case 0:
      if (dlab()) {
        dll_ = value;
        return;
      }
      // Writing THR while it is still full replaces the waiting byte, as on the chip.
      thre_pending_ = false;
      thr_ = value;
      thr_full_ = true;
      try_transmit();
      break;
    case 1:
      if (dlab()) {
        dlm_ = value;
        return;
      }
      ier_ = value & 0x0F;
      // Enabling the THR-empty interrupt while THR is empty raises it at once.
      if ((ier_ & 0x02) && !thr_full_) thre_pending_ = true;
      break;
    case 2:
      return;  // FCR: there are no FIFOs
    case 3:
      lcr_ = value;
      if (!dlab()) forward_line();
      return;
    case 4:
      mcr_ = value & 0x1F;
      forward_modem_control();
      break;
    default:
      return;  // LSR and MSR are read-only
  }
  update_irq();
}

void Uart8250::prepare(PollSet& set) {
  if (wake_at_ms_ >= 0) set.wake_at(wake_at_ms_);
}

bool Uart8250::dispatch(const PollSet&) {
  if (wake_at_ms_ < 0 || clock_.monotonic_ms() < wake_at_ms_) return false;
  const bool loaded = load_receiver();
  update_irq();
  return loaded;
}

}  // namespace tw::platform
