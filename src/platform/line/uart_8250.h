#pragma once
// An 8250 UART on the PC's I/O ports, wired to what lies beyond its pins (a LineBackend).
//
// Registers at base+0 .. base+6 (no FIFOs, no scratch register; FCR writes are ignored and the
// IIR's top bits read 0):
//   +0  RBR (read) / THR (write); divisor latch low while LCR bit 7 (DLAB) is set
//   +1  IER: 01h received data, 02h THR empty, 04h line status, 08h modem status; divisor
//       latch high while DLAB is set
//   +2  IIR (read): 06h line status, 04h received data, 02h THR empty, 00h modem status, in that
//       priority; 01h when nothing is pending. Reading it with 02h clears the THR-empty
//       condition (as does writing THR).
//   +3  LCR   +4 MCR: DTR 01h, RTS 02h, OUT1 04h, OUT2 08h (the IRQ reaches the bus only with
//       OUT2 set), LOOP 10h (stored, no loopback)
//   +5  LSR: DR 01h, line errors 02h-10h (cleared by reading), THRE 20h, TEMT 40h
//   +6  MSR: CTS 10h, DSR 20h, RI 40h, DCD 80h and their delta bits 0-3 (cleared by reading)
//
// Towards the backend: the speed (115200 / divisor) and LCR when DLAB is cleared and either
// changed; DTR and RTS when they change; each byte written to THR. While the backend cannot
// take a byte (can_transmit() false) the byte waits in THR, THRE and TEMT read 0, and when the
// backend's change listener fires and it can, the byte goes out and THRE rises again (with its
// interrupt). Transmitting is not paced by the port rate.
//
// Receiving is paced here, by the UART, for every backend that asks for it (receive_paced()):
// RBR takes the next byte from the backend only when the previous one has been read and a token
// bucket fed at the line rate (bits per second over the bits of one frame: start, data, parity,
// stop) holds a whole frame. The bucket holds at most kReceiveBurst frames, so after a pause a
// short burst comes at once. Bytes beyond that stay in the backend (the modem line holds a
// megabyte, a tty its own buffer) and nothing is lost while the board is slow to read. The UART is
// an event source only for the moment the next frame's token is due.
//
// Whenever the state changes, the UART tells its owner through the IRQ callback, and the owner
// (the PC) sets the PIC line from irq_asserted() of every UART sharing it.

#include <cstdint>
#include <functional>

#include "platform/core/clock.h"
#include "platform/core/event_loop.h"
#include "platform/core/port_io.h"
#include "platform/line/line_backend.h"

namespace tw::platform {

class Uart8250 final : public IoDevice, public EventSource {
 public:
  static constexpr int kReceiveBurst = 64;  // frames
  // What the UART is set to until the program writes it: 9600 bits per second, 8N1.
  static constexpr uint16_t kInitialDivisor = 12;
  static constexpr uint8_t kInitialLineControl = 0x03;

  Uart8250(uint16_t base, const Clock& clock, LineBackend& backend,
           std::function<void()> irq_changed);
  ~Uart8250() override;
  Uart8250(const Uart8250&) = delete;
  Uart8250& operator=(const Uart8250&) = delete;

  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;

  void prepare(PollSet& set) override;
  bool dispatch(const PollSet& set) override;

  // The interrupt output as the bus sees it: OUT2 set and an enabled condition pending. (Kept
  // up to date after every change, so the PC can ask at every edge of any UART on the line.)
  [[nodiscard]] bool irq_asserted() const { return irq_; }
  // A line error reported by the wire (overrun 02h, parity 04h, framing 08h, break 10h): shown
  // in LSR until it is read, with the line status interrupt.
  void raise_line_status(uint8_t errors);

  [[nodiscard]] uint16_t base() const { return base_; }
  [[nodiscard]] LineBackend& backend() { return backend_; }

 private:
  [[nodiscard]] bool dlab() const { return (lcr_ & 0x80) != 0; }
  [[nodiscard]] uint8_t pending_iir() const;
  [[nodiscard]] bool drives_irq() const;
  [[nodiscard]] int64_t frame_cost() const;  // milli-bits of one frame
  [[nodiscard]] int32_t bits_per_second() const;
  void backend_changed();
  void sample_modem_status();
  void try_transmit();
  bool load_receiver();
  void refill_credit();
  void spend_credit();
  void forward_line();
  void forward_modem_control();
  void update_irq();

  uint16_t base_;
  const Clock& clock_;
  LineBackend& backend_;
  std::function<void()> irq_changed_;

  uint8_t rbr_ = 0;
  bool rbr_full_ = false;
  uint8_t thr_ = 0;
  bool thr_full_ = false;
  bool thre_pending_ = false;
  uint8_t ier_ = 0;
  uint8_t lcr_ = kInitialLineControl;
  uint8_t mcr_ = 0;
  uint8_t dll_ = kInitialDivisor & 0xFF;
  uint8_t dlm_ = kInitialDivisor >> 8;
  uint8_t line_errors_ = 0;
  uint8_t msr_ = 0;  // status bits 4-7 as last sampled
  uint8_t msr_delta_ = 0;
  bool irq_ = false;

  int32_t sent_bps_ = -1;
  int sent_lcr_ = -1;
  int sent_modem_control_ = -1;

  // Receive pacing: credit in milli-bits, topped up from the clock.
  int64_t credit_ = 0;
  int64_t credit_ms_ = 0;
  int64_t wake_at_ms_ = -1;
};

}  // namespace tw::platform
