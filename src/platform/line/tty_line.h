#pragma once
// A line on a host serial device (/dev/ttyS0, /dev/ttyUSB0) with a real modem behind it.
//
// The device is opened O_RDWR | O_NOCTTY | O_NONBLOCK and set raw (cfmakeraw) with CLOCAL off, so
// the carrier matters: when it drops, the kernel hangs the device up, and the line reopens it
// (with the same settings) so the next call finds it working. HUPCL stays on: when the board
// ends, DTR drops. There is no flow control unless hardware_flow_control is asked for (CRTSCTS;
// the kernel then drives RTS itself).
//
// The UART's divisor becomes the nearest host baud rate, its line control register CSIZE,
// CSTOPB, PARENB, PARODD and CMSPAR. DTR and RTS go out through TIOCMBIS/TIOCMBIC; DCD, CTS, DSR
// and RI come in through TIOCMGET, polled every kModemPollMs, since poll() does not report modem
// lines. Reads and writes go through the event loop: received bytes wait here (at most
// kReadLimit, then the device is left unread); transmitted bytes are written at once while the
// device takes them and buffered otherwise, and can_transmit() is false while kWriteLimit bytes
// wait.
//
// A pseudo-terminal has no modem lines: where TIOCMGET/TIOCMBIS fail with EINVAL or ENOTTY, the
// carrier counts as present while the device is not hung up, CTS and DSR as on, and DTR and RTS
// changes do nothing.
//
// The line lends the device itself to a child program (see LineLender): a descriptor of its
// own, switched to blocking mode for the child, while the line stops reading and writing it; at
// take_back() the line's own settings go back on, whatever the child left. The device does not
// become the child's controlling terminal (when a session leader ends, the kernel hangs up a
// serial port that is its controlling terminal, and the call with it). The carrier watch goes on
// meanwhile, and a carrier loss ends the child (ChildHangup). Attached to the PC, the line
// becomes the PC's line lender.

#include <cstdint>
#include <string>

#include "platform/child/child_hangup.h"
#include "platform/child/child_launcher.h"
#include "platform/core/clock.h"
#include "platform/line/line_backend.h"

namespace tw::platform {

class TtyLine final : public LineBackend, public LineLender {
 public:
  struct Options {
    bool hardware_flow_control = false;
  };
  static constexpr int64_t kModemPollMs = 100;
  static constexpr size_t kReadLimit = 4096;
  static constexpr size_t kWriteLimit = 4096;

  // Opens and sets up the device; throws RuntimeError when it cannot be opened or is no
  // terminal.
  TtyLine(const Clock& clock, std::string device, Options options);
  TtyLine(const Clock& clock, std::string device) : TtyLine(clock, std::move(device), Options{}) {}
  ~TtyLine() override;
  TtyLine(const TtyLine&) = delete;
  TtyLine& operator=(const TtyLine&) = delete;

  // False on a device without modem lines (a pseudo-terminal).
  [[nodiscard]] bool has_modem_lines() const { return modem_lines_; }

  // LineBackend
  void set_line(int32_t bits_per_second, uint8_t line_control) override;
  void set_modem_control(bool dtr, bool rts) override;
  [[nodiscard]] bool carrier() const override;
  [[nodiscard]] bool clear_to_send() const override;
  [[nodiscard]] bool data_set_ready() const override;
  [[nodiscard]] bool ring_indicator() const override;
  void transmit(uint8_t byte) override;
  [[nodiscard]] bool can_transmit() const override;
  [[nodiscard]] std::optional<uint8_t> receive() override;
  [[nodiscard]] std::string describe() const override;

  // EventSource
  void prepare(PollSet& set) override;
  bool dispatch(const PollSet& set) override;

  // LineLender: -1 when there is no carrier.
  int lend() override;
  void child_started(int pid) override;
  void take_back() override;
  // The device stays out of the child's session: the session leader's end would hang it up.
  [[nodiscard]] bool lends_controlling_terminal() const override { return false; }

 private:
  bool open_device();
  void close_device();
  void apply_termios();
  void apply_modem_control();
  void read_modem_lines();
  void hung_up();
  bool read_some();
  void flush_writes();

  const Clock& clock_;
  std::string device_;
  Options options_;
  int fd_ = -1;
  bool modem_lines_ = true;
  bool hung_up_ = false;

  int32_t bits_per_second_ = 9600;
  uint8_t line_control_ = 0x03;
  bool dtr_ = false;
  bool rts_ = false;
  int modem_status_ = 0;  // TIOCM_* bits as last read

  std::string read_buffer_;
  size_t read_pos_ = 0;
  std::string write_buffer_;
  bool write_blocked_ = false;
  int64_t next_poll_ms_ = 0;
  long fd_index_ = -1;

  int lent_fd_ = -1;
  bool lent_ = false;
  int child_pid_ = 0;
  ChildHangup hangup_;
};

// The host's baud rate nearest to a rate the UART can make (115200 / divisor), as the
// number of bits per second.
[[nodiscard]] int32_t nearest_host_baud(int32_t bits_per_second);
// The termios c_cflag bits (CSIZE, CSTOPB, PARENB, PARODD, CMSPAR) for a line control value.
[[nodiscard]] unsigned termios_framing(uint8_t line_control);

}  // namespace tw::platform
