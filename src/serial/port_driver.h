#pragma once
// The interrupt-driven driver for an 8250-compatible UART: a receive ring filled and a transmit
// ring drained by its interrupt routine, reached by the rest of the board through the operations
// below. It talks to the UART only through the PC's I/O ports and interrupt vectors, as it would
// to the chip.
//
// The driver is resident: it outlives each run of the board (the port stays open across the
// restart at the end of a call), so the host creates it once and hands it to every run. The PC
// must outlive it: a driver that goes away while open closes the port first.
//
// Received bytes are paced at the port rate by the UART (see platform/uart_8250.h), so a burst
// from a fast line fills the receive ring no faster than a real line would.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tw::platform {
class Pc;
}

namespace tw::serial {

class PortDriver {
 public:
  explicit PortDriver(platform::Pc& pc);
  ~PortDriver();
  PortDriver(const PortDriver&) = delete;
  PortDriver& operator=(const PortDriver&) = delete;

  // 0 opened, 1 already open (nothing changed), 2 bad COM number or no UART answering,
  // 3 not enough memory for the rings. Once opened, the port's line is the one the PC lends to
  // children on the caller's line.
  [[nodiscard]] int16_t PortOpen(int16_t com, int16_t receive_size, int16_t transmit_size);
  void PortSetLine(std::string_view parity, int16_t data_bits, int16_t stop_bits);
  void PortSetSpeed(int32_t bits_per_second);
  void PortSetDtr(int16_t on);
  // -1 when a port is open and carrier is detected, else 0.
  [[nodiscard]] int16_t PortCarrier();
  // One received byte, or "" when none is waiting or no port is open.
  [[nodiscard]] std::string PortReadChar();
  [[nodiscard]] int16_t PortRxCount() const;
  [[nodiscard]] int16_t PortTxCount() const;
  void PortFlushRx();
  void PortFlushTx();
  // Queues every byte; returns when the last is in the ring (waiting, never spinning, while the
  // ring is full).
  void PortSend(std::string_view text);
  void PortSendLine(std::string_view text);
  void PortClose();

  [[nodiscard]] bool is_open() const;
  // I/O base of the open port (0 when none).
  [[nodiscard]] uint16_t base() const;

 private:
  struct State;
  platform::Pc& pc_;
  std::unique_ptr<State> state_;
};

}  // namespace tw::serial
