#pragma once
// A Hayes-compatible modem as the terminal (the PC's UART) sees one, without the telephone: the
// command mode with its result codes and S registers, the online mode that passes bytes to and
// from the caller, the escape sequence with its guard times, ringing and answering, and hanging
// up on ATH0 or a dropped DTR. What lies on the telephone side (a telnet caller) is a ModemPhone.
// The modem does no I/O of its own; its timers run on the clock it is given.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/clock.h"
#include "platform/modem/at_command.h"

namespace tw::platform {

// The result codes; the numbers are what the modem sends with ATV0.
enum class ResultCode : uint8_t {
  kOk = 0,
  kConnect = 1,
  kRing = 2,
  kNoCarrier = 3,
  kError = 4,
  kBusy = 7,
};

// The telephone side the modem drives.
class ModemPhone {
 public:
  enum class HangUpReason : uint8_t {
    kHangUp,    // ATH0, ATZ or DTR dropped: the call ends
    kBusy,      // a ringing caller is turned away: the modem went off hook or DTR dropped
    kNoAnswer,  // a ringing caller rang too long unanswered
  };
  virtual ~ModemPhone() = default;
  // The ringing caller is answered: from now on they are the call.
  virtual void answer() = 0;
  // The call (or the ringing caller) is ended by the modem.
  virtual void hang_up(HangUpReason reason) = 0;
  // Bytes for the caller while online.
  virtual void send_to_caller(std::string_view bytes) = 0;
  // A ring went by and the terminal did not answer it: the ringing caller may hear so.
  virtual void rang_unanswered() {}
};

class HayesModem {
 public:
  enum class LineState : uint8_t { kIdle, kRinging, kConnected };

  static constexpr int64_t kRingPeriodMs = 6000;
  static constexpr int64_t kRingIndicatorMs = 2000;  // the RI pin is on for this much of a ring
  static constexpr int kMaxUnansweredRings = 15;
  // Bytes held for the terminal; past this a modem overruns and bytes are lost.
  static constexpr size_t kMaxForTerminal = 64 * 1024;

  // connect_speed is the configured speed; CONNECT reports reported_connect_speed() of it.
  HayesModem(const Clock& clock, ModemPhone& phone, int32_t connect_speed);

  // --- The terminal side (the UART's pins).
  // A byte the terminal sent.
  void from_terminal(uint8_t byte);
  // The next byte for the terminal, if any.
  [[nodiscard]] std::optional<uint8_t> to_terminal();
  [[nodiscard]] size_t pending_for_terminal() const { return for_terminal_.size(); }
  void set_dtr(bool on);
  [[nodiscard]] bool dtr() const { return dtr_; }
  // Data carrier detect: a call is on the line, online or escaped to command mode.
  [[nodiscard]] bool carrier() const { return line_ == LineState::kConnected; }
  [[nodiscard]] bool ring_indicator() const;
  [[nodiscard]] bool online() const { return online_; }

  // --- The telephone side.
  // True when a new caller could ring: DTR on, on hook, nobody ringing or connected.
  [[nodiscard]] bool accepting_calls() const;
  // A caller wants to be answered. Returns false (and changes nothing) when the line is busy.
  [[nodiscard]] bool incoming_call();
  // The ringing or connected caller has gone (the telephone side already knows).
  void caller_left();
  // Bytes from the caller; passed to the terminal while online, dropped in command mode.
  void from_caller(std::string_view bytes);

  // --- Time.
  // The monotonic time of the next timer (ring, guard time), if any.
  [[nodiscard]] std::optional<int64_t> next_deadline() const;
  // Runs the timers that are due by the clock.
  void run_timers();

  // --- State.
  [[nodiscard]] LineState line_state() const { return line_; }
  [[nodiscard]] bool off_hook() const { return off_hook_; }
  [[nodiscard]] uint8_t s_register(int n) const {
    return registers_[static_cast<size_t>(n & 0xFF)];
  }
  // True once since the last call when something the terminal sees changed (bytes waiting,
  // carrier, ring indicator).
  [[nodiscard]] bool take_changed();
  [[nodiscard]] bool changed() const { return changed_; }

 private:
  void reset_settings();
  void execute(const std::string& line);
  // Returns false when the command is refused (ERROR); sets *stop when it ends the line with a
  // result of its own.
  bool execute(const AtCommand& command, bool* stop);
  void result(ResultCode code);
  void info(std::string_view text);
  void send_for_terminal(std::string_view bytes);
  // Queues bytes for the terminal; kFromCaller marks the caller's, so that they can be dropped
  // when the call ends.
  void queue_for_terminal(std::string_view bytes, uint16_t origin);
  void drop_callers_bytes();
  void ring();
  void answer();
  void hang_up(ModemPhone::HangUpReason reason);
  void online_byte(uint8_t byte);
  void flush_held_escape();
  [[nodiscard]] int64_t guard_ms() const { return int64_t{registers_[12]} * 20; }
  [[nodiscard]] int64_t now() const { return clock_.monotonic_ms(); }

  const Clock& clock_;
  ModemPhone& phone_;
  int32_t connect_speed_;

  uint8_t registers_[256] = {};
  bool echo_ = true;
  bool verbose_ = true;
  bool quiet_ = false;
  int selected_register_ = 0;
  AtLineCollector collector_;
  std::string last_line_;

  bool dtr_ = false;
  bool off_hook_ = false;
  LineState line_ = LineState::kIdle;
  bool online_ = false;
  int64_t next_ring_ms_ = -1;
  int64_t ring_indicator_until_ = -1;

  // The escape sequence: terminal bytes held back while they may be one.
  int64_t last_online_byte_ms_ = 0;
  int held_escapes_ = 0;
  int64_t escape_deadline_ = -1;

  // Bytes for the terminal in order, the caller's marked with kFromCaller.
  static constexpr uint16_t kFromCaller = 0x100;
  std::deque<uint16_t> for_terminal_;
  bool changed_ = false;
};

}  // namespace tw::platform
