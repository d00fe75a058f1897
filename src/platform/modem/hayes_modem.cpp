#include "platform/modem/hayes_modem.h"

#include <algorithm>
#include <cstdio>

#include "platform/modem/modem_settings.h"

namespace tw::platform {

namespace {

constexpr int kEscapeDisabledAbove = 127;  // an escape character above 127 turns escapes off

// The numeric CONNECT codes for the classic speeds; others report plain 1.
int numeric_connect_code(int32_t speed) {
  switch (speed) {
    case 1200:
      return 5;
    case 2400:
      return 10;
    case 4800:
      return 11;
    case 9600:
      return 12;
    case 7200:
      return 13;
    case 12000:
      return 14;
    case 14400:
      return 15;
    case 19200:
      return 16;
    default:
      return 1;
  }
}

}  // namespace

HayesModem::HayesModem(const Clock& clock, ModemPhone& phone, int32_t connect_speed)
    : clock_(clock), phone_(phone), connect_speed_(reported_connect_speed(connect_speed)) {
  reset_settings();
}

void HayesModem::reset_settings() {
  std::fill(std::begin(registers_), std::end(registers_), uint8_t{0});
  registers_[2] = 43;   // escape character '+'
  registers_[3] = 13;   // line end
  registers_[4] = 10;   // line feed
  registers_[5] = 8;    // backspace
  registers_[6] = 2;    // seconds to wait for a dial tone
  registers_[7] = 50;   // seconds to wait for carrier
  registers_[8] = 2;    // comma pause
  registers_[9] = 6;    // carrier detect time, 1/10 s
  registers_[10] = 14;  // carrier loss time, 1/10 s
  registers_[11] = 95;  // tone dialling speed, ms
  registers_[12] = 50;  // escape guard time, 1/50 s
  echo_ = true;
  verbose_ = true;
  quiet_ = false;
  selected_register_ = 0;
}

bool HayesModem::take_changed() {
  const bool changed = changed_;
  changed_ = false;
  return changed;
}

// --- The terminal side.

void HayesModem::from_terminal(uint8_t byte) {
  if (online_) {
    online_byte(byte);
    return;
  }
  if (echo_) send_for_terminal(std::string_view(reinterpret_cast<const char*>(&byte), 1));
  switch (collector_.feed(byte, registers_[3], registers_[5])) {
    case AtLineCollector::Event::kNone:
      break;
    case AtLineCollector::Event::kLine:
      last_line_ = collector_.line();
      execute(last_line_);
      break;
    case AtLineCollector::Event::kRepeat:
      execute(last_line_);
      break;
    case AtLineCollector::Event::kError:
      result(ResultCode::kError);
      break;
  }
}

std::optional<uint8_t> HayesModem::to_terminal() {
  if (for_terminal_.empty()) return std::nullopt;
  const auto byte = static_cast<uint8_t>(for_terminal_.front() & 0xFF);
  for_terminal_.pop_front();
  return byte;
}

void HayesModem::send_for_terminal(std::string_view bytes) {
  queue_for_terminal(bytes, 0);
}

void HayesModem::queue_for_terminal(std::string_view bytes, uint16_t origin) {
  for (char c : bytes) {
    if (for_terminal_.size() >= kMaxForTerminal) break;
    for_terminal_.push_back(static_cast<uint16_t>(static_cast<uint8_t>(c) | origin));
  }
  changed_ = true;
}

// The caller's bytes the terminal has not read belong to a call that is over: read later they
// would pass for the modem's own messages ("CONNECT", "RING" typed by the caller). The modem's
// messages among them stay.
void HayesModem::drop_callers_bytes() {
  std::erase_if(for_terminal_, [](uint16_t b) { return (b & kFromCaller) != 0; });
}

void HayesModem::set_dtr(bool on) {
  if (on == dtr_) return;
  dtr_ = on;
  changed_ = true;
  if (on) return;
  // Dropping DTR hangs up and puts the telephone back on the hook.
  off_hook_ = false;
  if (line_ == LineState::kConnected) {
    hang_up(ModemPhone::HangUpReason::kHangUp);
    result(ResultCode::kNoCarrier);
  } else if (line_ == LineState::kRinging) {
    hang_up(ModemPhone::HangUpReason::kBusy);
  }
}

bool HayesModem::ring_indicator() const {
  return ring_indicator_until_ >= 0 && now() < ring_indicator_until_;
}

// --- Command mode.

void HayesModem::execute(const std::string& line) {
  const AtLine parsed = parse_at_line(line);
  if (parsed.error) {
    result(ResultCode::kError);
    return;
  }
  for (const AtCommand& command : parsed.commands) {
    bool stop = false;
    if (!execute(command, &stop)) {
      result(ResultCode::kError);
      return;
    }
    if (stop) return;
  }
  result(ResultCode::kOk);
}

bool HayesModem::execute(const AtCommand& command, bool* stop) {
  const bool connected = line_ == LineState::kConnected;
  const int value = command.value;
  switch (command.kind) {
    case AtCommand::Kind::kDial:
      // Nothing can be dialled from here: every number is busy.
      if (connected) return false;
      result(ResultCode::kBusy);
      *stop = true;
      return true;
    case AtCommand::Kind::kSelectRegister:
      if (command.reg > 255) return false;
      selected_register_ = command.reg;
      return true;
    case AtCommand::Kind::kSetRegister: {
      const int reg = command.reg < 0 ? selected_register_ : command.reg;
      if (reg > 255 || value > 255) return false;
      registers_[reg] = static_cast<uint8_t>(value);
      selected_register_ = reg;
      return true;
    }
    case AtCommand::Kind::kQueryRegister: {
      const int reg = command.reg < 0 ? selected_register_ : command.reg;
      if (reg > 255) return false;
      selected_register_ = reg;
      char text[8];
      std::snprintf(text, sizeof text, "%03d", registers_[reg]);
      info(text);
      return true;
    }
    case AtCommand::Kind::kExtended:
      return true;
    case AtCommand::Kind::kBasic:
      break;
  }
  const bool zero_or_one = value >= -1 && value <= 1;
  switch (command.letter) {
    case 'A':
      *stop = true;
      if (line_ == LineState::kRinging) {
        answer();
      } else if (connected) {
        return false;
      } else {
        result(ResultCode::kNoCarrier);
      }
      return true;
    case 'E':
      if (!zero_or_one) return false;
      echo_ = value == 1;
      return true;
    case 'Q':
      if (!zero_or_one) return false;
      quiet_ = value == 1;
      return true;
    case 'V':
      if (!zero_or_one) return false;
      verbose_ = value == 1;
      return true;
    case 'H':
      if (!zero_or_one) return false;
      if (value == 1) {
        // Off hook: no call gets through. A call already on the line stays as it is.
        if (!connected) {
          off_hook_ = true;
          if (line_ == LineState::kRinging) hang_up(ModemPhone::HangUpReason::kBusy);
        }
      } else {
        off_hook_ = false;
        if (connected) hang_up(ModemPhone::HangUpReason::kHangUp);
      }
      changed_ = true;
      return true;
    case 'O':
      if (!zero_or_one) return false;
      *stop = true;
      if (!connected) {
        result(ResultCode::kNoCarrier);
        return true;
      }
      online_ = true;
      last_online_byte_ms_ = now();
      result(ResultCode::kConnect);
      return true;
    case 'Z':
      if (!zero_or_one) return false;
      if (connected) hang_up(ModemPhone::HangUpReason::kHangUp);
      off_hook_ = false;
      reset_settings();
      result(ResultCode::kOk);
      *stop = true;
      return true;
    default:
      // Every other command (speaker, dialling options, ...) is accepted and means nothing here.
      return true;
  }
}

void HayesModem::result(ResultCode code) {
  if (quiet_) return;
  const std::string end = {static_cast<char>(registers_[3]), static_cast<char>(registers_[4])};
  std::string text;
  if (verbose_) {
    switch (code) {
      case ResultCode::kOk:
        text = "OK";
        break;
      case ResultCode::kConnect:
        text = "CONNECT " + std::to_string(connect_speed_);
        break;
      case ResultCode::kRing:
        text = "RING";
        break;
      case ResultCode::kNoCarrier:
        text = "NO CARRIER";
        break;
      case ResultCode::kError:
        text = "ERROR";
        break;
      case ResultCode::kBusy:
        text = "BUSY";
        break;
    }
    send_for_terminal(end + text + end);
  } else {
    const int number = code == ResultCode::kConnect ? numeric_connect_code(connect_speed_)
                                                    : static_cast<int>(code);
    send_for_terminal(std::to_string(number) + end[0]);
  }
}

void HayesModem::info(std::string_view text) {
  const std::string end = {static_cast<char>(registers_[3]), static_cast<char>(registers_[4])};
  send_for_terminal((verbose_ ? end : std::string()) + std::string(text) + end);
}

// --- The telephone side.

bool HayesModem::accepting_calls() const {
  return dtr_ && !off_hook_ && line_ == LineState::kIdle;
}

bool HayesModem::incoming_call() {
  if (!accepting_calls()) return false;
  line_ = LineState::kRinging;
  registers_[1] = 0;
  next_ring_ms_ = now();  // the first ring sounds at once, from run_timers
  return true;
}

void HayesModem::caller_left() {
  if (line_ == LineState::kConnected) {
    drop_callers_bytes();
    line_ = LineState::kIdle;
    online_ = false;
    held_escapes_ = 0;
    escape_deadline_ = -1;
    result(ResultCode::kNoCarrier);
  } else if (line_ == LineState::kRinging) {
    line_ = LineState::kIdle;
    next_ring_ms_ = -1;
    ring_indicator_until_ = -1;
    registers_[1] = 0;
  }
  changed_ = true;
}

void HayesModem::from_caller(std::string_view bytes) {
  if (online_) queue_for_terminal(bytes, kFromCaller);
}

void HayesModem::ring() {
  if (registers_[1] < 255) ++registers_[1];
  result(ResultCode::kRing);
  ring_indicator_until_ = now() + kRingIndicatorMs;
  next_ring_ms_ = now() + kRingPeriodMs;
  if (registers_[0] > 0 && registers_[1] >= registers_[0]) answer();
}

void HayesModem::answer() {
  phone_.answer();
  line_ = LineState::kConnected;
  online_ = true;
  next_ring_ms_ = -1;
  ring_indicator_until_ = -1;
  registers_[1] = 0;
  last_online_byte_ms_ = now();
  held_escapes_ = 0;
  escape_deadline_ = -1;
  result(ResultCode::kConnect);
}

void HayesModem::hang_up(ModemPhone::HangUpReason reason) {
  phone_.hang_up(reason);
  drop_callers_bytes();
  line_ = LineState::kIdle;
  online_ = false;
  next_ring_ms_ = -1;
  ring_indicator_until_ = -1;
  registers_[1] = 0;
  held_escapes_ = 0;  // escape characters held back die with the call
  escape_deadline_ = -1;
  changed_ = true;
}

// --- Online: the escape sequence.
//
// Three escape characters (S2) with at least the guard time (S12) of silence before them, less
// than the guard time between them, and the guard time of silence after them return the modem
// to command mode with the call kept. The characters are held back while they may be an escape,
// and sent on to the caller when they turn out not to be one.

void HayesModem::online_byte(uint8_t byte) {
  const bool may_escape = registers_[2] <= kEscapeDisabledAbove && byte == registers_[2];
  if (!may_escape && held_escapes_ == 0) {
    // Every ordinary byte of the board's output: only its time matters, for the silence an
    // escape sequence needs before it, and the cheap clock is precise enough for that.
    last_online_byte_ms_ = clock_.coarse_monotonic_ms();
    phone_.send_to_caller(std::string_view(reinterpret_cast<const char*>(&byte), 1));
    return;
  }
  const int64_t t = now();
  const int64_t guard = guard_ms();
  const int64_t gap = t - last_online_byte_ms_;
  if (may_escape && held_escapes_ < 3) {
    bool starts = held_escapes_ == 0 && gap >= guard;
    bool continues = held_escapes_ > 0 && (gap < guard || guard == 0);
    if (held_escapes_ > 0 && !continues) {
      // Too slow for the same sequence; after that much silence it may start a new one.
      flush_held_escape();
      starts = gap >= guard;
    }
    if (starts || continues) {
      ++held_escapes_;
      last_online_byte_ms_ = t;
      if (held_escapes_ == 3 && guard == 0) {
        held_escapes_ = 0;
        online_ = false;
        result(ResultCode::kOk);
      } else {
        escape_deadline_ = t + guard;
      }
      return;
    }
  }
  flush_held_escape();
  last_online_byte_ms_ = t;
  phone_.send_to_caller(std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

void HayesModem::flush_held_escape() {
  escape_deadline_ = -1;
  if (held_escapes_ == 0) return;
  const std::string held(static_cast<size_t>(held_escapes_), static_cast<char>(registers_[2]));
  held_escapes_ = 0;
  phone_.send_to_caller(held);
}

// --- Time.

std::optional<int64_t> HayesModem::next_deadline() const {
  std::optional<int64_t> next;
  auto consider = [&next](int64_t at) {
    if (at >= 0 && (!next || at < *next)) next = at;
  };
  if (line_ == LineState::kRinging) consider(next_ring_ms_);
  consider(ring_indicator_until_);
  consider(escape_deadline_);
  return next;
}

void HayesModem::run_timers() {
  const int64_t t = now();
  if (ring_indicator_until_ >= 0 && t >= ring_indicator_until_) {
    ring_indicator_until_ = -1;
    changed_ = true;
    // The ring has sounded out and nobody picked up.
    if (line_ == LineState::kRinging) phone_.rang_unanswered();
  }
  if (escape_deadline_ >= 0 && t >= escape_deadline_) {
    if (held_escapes_ == 3 && online_) {
      held_escapes_ = 0;
      escape_deadline_ = -1;
      online_ = false;
      result(ResultCode::kOk);
    } else {
      flush_held_escape();
    }
  }
  if (line_ == LineState::kRinging && next_ring_ms_ >= 0 && t >= next_ring_ms_) {
    if (registers_[1] >= kMaxUnansweredRings) {
      hang_up(ModemPhone::HangUpReason::kNoAnswer);
    } else {
      ring();
    }
  }
}

}  // namespace tw::platform
