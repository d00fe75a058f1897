#pragma once
// What lies beyond a UART's pins: the wire to a modem (the virtual modem on TCP, a real modem on
// a host serial port) or a test line. The UART device model asks its backend for received bytes
// and modem status and hands it transmitted bytes; the backend is an event source of the PC, so
// the one wait also serves its sockets, devices and timers.
//
// A backend whose far end has gone (the caller hung up, the device vanished) keeps taking
// transmitted bytes and drops them, so a program that sends into a dead line never waits on it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/event_loop.h"

namespace tw::platform {

class LineBackend : public EventSource {
 public:
  // The UART's framing: bits per second from the divisor latch, and the line control register
  // (data bits, stop bits, parity) as written.
  virtual void set_line(int32_t bits_per_second, uint8_t line_control) = 0;
  // The modem control outputs.
  virtual void set_modem_control(bool dtr, bool rts) = 0;
  // The modem status inputs.
  [[nodiscard]] virtual bool carrier() const = 0;
  [[nodiscard]] virtual bool clear_to_send() const = 0;
  [[nodiscard]] virtual bool data_set_ready() const = 0;
  [[nodiscard]] virtual bool ring_indicator() const = 0;
  // A byte the UART put on the wire.
  virtual void transmit(uint8_t byte) = 0;
  // False while the wire cannot take another byte (the UART's transmitter then stays busy).
  [[nodiscard]] virtual bool can_transmit() const = 0;
  // The next byte that has arrived on the wire, if any.
  [[nodiscard]] virtual std::optional<uint8_t> receive() = 0;
  // False when receive() would certainly give nothing now; a backend that cannot tell cheaply
  // says true.
  [[nodiscard]] virtual bool has_received() const { return true; }
  // What the host line shows about this line (address, caller, state).
  [[nodiscard]] virtual std::string describe() const = 0;
  // The terminal type the caller's client named to the line (telnet's TERMINAL-TYPE, the TERM
  // of an SSH caller's pty); "" when the line knows none: no call, a client that named none, a
  // real modem.
  [[nodiscard]] virtual std::string caller_terminal_type() const { return {}; }
  // False while the caller's end cannot run a file transfer protocol (a web browser's page).
  [[nodiscard]] virtual bool caller_carries_files() const { return true; }
  // The fingerprint of the SSH host key this line's callers meet ("SHA256:..."), or "" when
  // it has no SSH side.
  [[nodiscard]] virtual std::string ssh_fingerprint() const { return {}; }
  // True when the UART should take received bytes no faster than its port rate allows (a real
  // line delivers them at that rate; a socket delivers a pasted burst at once). The UART then
  // leaves the rest here, so a backend must hold what it has not handed out and keep its own
  // source (a socket, a device) unread meanwhile. A test line that wants bytes at once says
  // false.
  [[nodiscard]] virtual bool receive_paced() const { return true; }

  // The UART re-reads the backend (status, waiting bytes) when this fires.
  void set_change_listener(std::function<void()> listener) { changed_ = std::move(listener); }

 protected:
  void notify_changed() const {
    if (changed_) changed_();
  }

 private:
  std::function<void()> changed_;
};

}  // namespace tw::platform
