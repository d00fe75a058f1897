// The driver works only through the PC's I/O ports and interrupt vectors, as it would on the
// chip. Its state lives in the resident driver object, which the interrupt routine reaches
// through the pointer it was installed with, whatever run of the board is current.
//
// On DOS the rings were DOS memory blocks and a wrapper handed the program's far heap back to DOS
// around open and close so they could be allocated. Here the rings are plain vectors owned by the
// driver; there is no heap to juggle, so nothing of that wrapper remains.
#include "serial/port_driver.h"

#include <array>
#include <cctype>
#include <new>
#include <vector>

#include "platform/pc/pc.h"

namespace tw::serial {

namespace {

struct PortEntry {
  uint16_t base;
  uint8_t vector;
  uint8_t irq_bit;
};
constexpr std::array<PortEntry, 4> kPorts{{
    {0x3F8, 0x0C, 0x10},
    {0x2F8, 0x0B, 0x08},
    {0x3E8, 0x0C, 0x10},
    {0x2E8, 0x0B, 0x08},
}};

// UART registers, as offsets from the base.
constexpr uint16_t kData = 0;  // RBR / THR
constexpr uint16_t kIer = 1;
constexpr uint16_t kIir = 2;
constexpr uint16_t kLcr = 3;
constexpr uint16_t kMcr = 4;
constexpr uint16_t kLsr = 5;
constexpr uint16_t kMsr = 6;
constexpr uint16_t kPicCommand = 0x20;
constexpr uint16_t kPicMask = 0x21;

struct Ring {
  std::vector<uint8_t> data;
  uint16_t head = 0;  // write index
  uint16_t tail = 0;  // read index
  uint16_t count = 0;

  [[nodiscard]] uint16_t size() const { return static_cast<uint16_t>(data.size()); }
  [[nodiscard]] bool full() const { return count >= size(); }
  void put(uint8_t byte) {
    data[head] = byte;
    head = static_cast<uint16_t>(head + 1 == size() ? 0 : head + 1);
    ++count;
  }
  uint8_t take() {
    const uint8_t byte = data[tail];
    tail = static_cast<uint16_t>(tail + 1 == size() ? 0 : tail + 1);
    --count;
    return byte;
  }
  void clear() { head = tail = count = 0; }
};

}  // namespace

struct PortDriver::State {
  bool open = false;
  uint16_t base = 0;
  uint8_t vector = 0;
  uint8_t irq_bit = 0;
  uint8_t saved_ier = 0;
  uint8_t saved_pic_mask = 0;
  uint8_t saved_mcr = 0;
  platform::InterruptController::Handler saved_vector;
  Ring rx;
  Ring tx;

  // The interrupt routine: services every pending condition, then acknowledges the PIC.
  static void interrupt(platform::PortIo& io, State& s) {
    for (;;) {
      const uint8_t iir = io.in(s.base + kIir);
      if (iir & 0x01) {
        io.out(kPicCommand, 0x20);
        return;
      }
      // Bits 1-2 only: a UART whose FIFOs were left on reports its top bits set, and a FIFO
      // time-out (0Ch) is then served as received data.
      switch (iir & 0x06) {
        case 0x04: {
          const uint8_t byte = io.in(s.base + kData);
          if (!s.rx.full()) s.rx.put(byte);  // a full ring drops the newest byte
          break;
        }
        case 0x02:
          if (s.tx.count == 0) {
            io.out(s.base + kIer, io.in(s.base + kIer) & ~0x02);
          } else if (io.in(s.base + kLsr) & 0x20) {
            io.out(s.base + kData, s.tx.take());
          }
          break;
        case 0x06:
          io.in(s.base + kLsr);
          break;
        default:
          io.in(s.base + kMsr);
          break;
      }
    }
  }
};

PortDriver::PortDriver(platform::Pc& pc) : pc_(pc), state_(std::make_unique<State>()) {}

// Going away while open would leave the vector pointing at a routine that no longer exists.
PortDriver::~PortDriver() {
  PortClose();
}

int16_t PortDriver::PortOpen(int16_t com, int16_t receive_size, int16_t transmit_size) {
  State& s = *state_;
  if (s.open) return 1;
  if (com < 1 || com > 4) return 2;
  const PortEntry& port = kPorts[static_cast<size_t>(com - 1)];
  platform::PortIo& io = pc_.io();
  platform::InterruptController& cpu = pc_.cpu();

  // Probe: a UART keeps what is written to IER; an empty slot reads FFh.
  const uint8_t saved_ier = io.in(port.base + kIer);
  io.out(port.base + kIer, 0);
  if (io.in(port.base + kIer) != 0) return 2;

  // A ring of no bytes cannot hold anything: like a failed allocation.
  if (receive_size < 1 || transmit_size < 1) {
    io.out(port.base + kIer, saved_ier);
    return 3;
  }
  try {
    s.rx.data.assign(static_cast<size_t>(receive_size), 0);
    s.tx.data.assign(static_cast<size_t>(transmit_size), 0);
  } catch (const std::bad_alloc&) {
    s.rx.data = {};
    s.tx.data = {};
    io.out(port.base + kIer, saved_ier);
    return 3;
  }
  s.rx.clear();
  s.tx.clear();
  s.base = port.base;
  s.vector = port.vector;
  s.irq_bit = port.irq_bit;
  s.saved_ier = saved_ier;

  s.saved_vector = cpu.vector(port.vector);
  cpu.set_vector(port.vector, [&io, state = state_.get()] { State::interrupt(io, *state); });

  cpu.disable();
  s.saved_pic_mask = io.in(kPicMask);
  io.out(kPicMask, s.saved_pic_mask | port.irq_bit);
  s.saved_mcr = io.in(port.base + kMcr);
  io.out(port.base + kMcr, 0x0B);  // DTR, RTS, OUT2
  io.out(port.base + kIer, 0x01);  // received data only
  io.out(kPicMask, io.in(kPicMask) & ~port.irq_bit);
  s.open = true;
  cpu.enable();
  // Children on the caller's line get this port's line (and keep it while the port is closed for
  // a door), whatever other lines the PC has.
  pc_.set_line_lender(dynamic_cast<platform::LineLender*>(pc_.line(com)));
  return 0;
}

void PortDriver::PortSetLine(std::string_view parity, int16_t data_bits, int16_t stop_bits) {
  const State& s = *state_;
  if (!s.open) return;
  int code = 0;
  if (!parity.empty()) {
    switch (std::toupper(static_cast<unsigned char>(parity.front()))) {
      case 'O':
        code = 1;
        break;
      case 'E':
        code = 2;
        break;
      case 'M':
        code = 3;
        break;
      case 'S':
        code = 4;
        break;
      default:
        break;
    }
  }
  int lcr = ((data_bits - 5) & 3) | (((stop_bits - 1) & 1) << 2);
  if (code != 0) lcr |= (((code - 1) & 3) << 4) | 0x08;
  pc_.io().out(s.base + kLcr, static_cast<uint8_t>(lcr));
}

void PortDriver::PortSetSpeed(int32_t bits_per_second) {
  const State& s = *state_;
  if (!s.open || bits_per_second >= 65536 || bits_per_second < 2) return;
  const int32_t divisor = 115200 / bits_per_second;
  platform::PortIo& io = pc_.io();
  pc_.cpu().disable();
  const uint8_t lcr = io.in(s.base + kLcr);
  io.out(s.base + kLcr, lcr | 0x80);
  io.out(s.base + kData, static_cast<uint8_t>(divisor & 0xFF));
  io.out(s.base + kIer, static_cast<uint8_t>((divisor >> 8) & 0xFF));
  io.out(s.base + kLcr, lcr & 0x7F);
  pc_.cpu().enable();
}

void PortDriver::PortSetDtr(int16_t on) {
  const State& s = *state_;
  if (!s.open) return;
  platform::PortIo& io = pc_.io();
  pc_.cpu().disable();
  const uint8_t mcr = io.in(s.base + kMcr);
  io.out(s.base + kMcr, on ? (mcr | 0x01) : (mcr & ~0x01));
  pc_.cpu().enable();
}

int16_t PortDriver::PortCarrier() {
  const State& s = *state_;
  if (!s.open) return 0;
  return (pc_.io().in(s.base + kMsr) & 0x80) ? -1 : 0;
}

std::string PortDriver::PortReadChar() {
  State& s = *state_;
  if (!s.open || s.rx.count == 0) return {};
  pc_.cpu().disable();
  const char byte = static_cast<char>(s.rx.take());
  pc_.cpu().enable();
  return std::string(1, byte);
}

int16_t PortDriver::PortRxCount() const {
  return static_cast<int16_t>(state_->rx.count);
}

int16_t PortDriver::PortTxCount() const {
  return static_cast<int16_t>(state_->tx.count);
}

void PortDriver::PortFlushRx() {
  pc_.cpu().disable();
  state_->rx.clear();
  pc_.cpu().enable();
}

void PortDriver::PortFlushTx() {
  pc_.cpu().disable();
  state_->tx.clear();
  pc_.cpu().enable();
}

void PortDriver::PortSend(std::string_view text) {
  State& s = *state_;
  if (!s.open) return;
  platform::PortIo& io = pc_.io();
  platform::InterruptController& cpu = pc_.cpu();
  size_t at = 0;
  while (at < text.size()) {
    // Room is made by the interrupt routine; waiting lets the line take bytes meanwhile.
    while (s.tx.full())
      pc_.wait(-1);
    // Every byte that fits goes into the ring under one CLI, and the transmitter is started once
    // for all of them: the ring holds the same bytes in the same order as byte by byte, without
    // an interrupt for each.
    cpu.disable();
    while (at < text.size() && !s.tx.full())
      s.tx.put(static_cast<uint8_t>(text[at++]));
    // Enabling the THR-empty interrupt while the transmitter is idle raises it at once, which
    // starts the transmission.
    io.out(s.base + kIer, io.in(s.base + kIer) | 0x02);
    cpu.enable();
  }
}

void PortDriver::PortSendLine(std::string_view text) {
  PortSend(text);
  PortSend("\r\n");
}

void PortDriver::PortClose() {
  State& s = *state_;
  if (!s.open) return;
  s.open = false;
  platform::PortIo& io = pc_.io();
  platform::InterruptController& cpu = pc_.cpu();
  // DTR stays as it is now, plus whatever was on when the port was opened.
  io.out(s.base + kMcr, (io.in(s.base + kMcr) & 0x01) | s.saved_mcr);
  io.out(s.base + kIer, s.saved_ier);
  cpu.disable();
  // Only this line's bit of the PIC mask goes back to how it was found.
  io.out(kPicMask, (io.in(kPicMask) & ~s.irq_bit) | (s.saved_pic_mask & s.irq_bit));
  cpu.set_vector(s.vector, s.saved_vector);
  cpu.enable();
  // The rings are kept, as they were never freed on DOS either.
}

bool PortDriver::is_open() const {
  return state_->open;
}

uint16_t PortDriver::base() const {
  return state_->open ? state_->base : 0;
}

}  // namespace tw::serial
