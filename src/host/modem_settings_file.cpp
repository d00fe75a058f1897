#include "host/modem_settings_file.h"

#include <charconv>
#include <optional>

namespace tw::host {
namespace {

class Reader {
 public:
  explicit Reader(const HostSettings& settings) : settings_(settings) {}

  void number(const char* key, int low, int high, int& out) {
    const auto value = settings_.get(key);
    if (!value || !error_.empty()) return;
    int n = 0;
    const auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), n);
    if (ec != std::errc{} || end != value->data() + value->size() || n < low || n > high) {
      error_ = std::string(key) + " must be a number from " + std::to_string(low) + " to " +
               std::to_string(high) + ", not \"" + *value + "\"";
      return;
    }
    out = n;
  }
  void flag(const char* key, bool& out) {
    const auto value = settings_.get(key);
    if (!value || !error_.empty()) return;
    if (const std::optional<bool> on = on_or_off(*value)) {
      out = *on;
    } else {
      error_ = std::string(key) + " must be on or off, not \"" + *value + "\"";
    }
  }
  void charset(const char* key, platform::CharsetMode& out) {
    const auto value = settings_.get(key);
    if (!value || !error_.empty()) return;
    if (*value == "auto") {
      out = platform::CharsetMode::kAuto;
    } else if (*value == "utf8") {
      out = platform::CharsetMode::kUtf8;
    } else if (*value == "cp437") {
      out = platform::CharsetMode::kCp437;
    } else {
      error_ = std::string(key) + " must be auto, utf8 or cp437, not \"" + *value + "\"";
    }
  }
  void text(const char* key, std::string& out) {
    if (const auto value = settings_.get(key); value && !value->empty()) out = *value;
  }
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  const HostSettings& settings_;
  std::string error_;
};

}  // namespace

std::variant<platform::ModemSettings, std::string> read_modem_settings(
    const HostSettings& settings) {
  platform::ModemSettings modem;
  Reader in(settings);
  int speed = modem.connect_speed;
  in.number("modem_connect_speed", 300, 1'000'000, speed);
  modem.connect_speed = speed;
  in.flag("modem_esc_gate", modem.esc_gate);
  in.number("modem_esc_gate_seconds", 1, 3600, modem.esc_gate_seconds);
  in.flag("modem_limit", modem.limit);
  in.number("modem_limit_calls", 1, 1000, modem.limit_calls);
  in.number("modem_limit_window_seconds", 1, 86400, modem.limit_window_seconds);
  in.number("modem_limit_block_seconds", 1, 86400 * 7, modem.limit_block_seconds);
  in.flag("modem_limit_loopback", modem.limit_loopback);
  in.charset("modem_charset", modem.charset);
  in.text("modem_busy_text", modem.busy_text);
  in.text("modem_ring_text", modem.ring_text);
  if (!in.error().empty()) return in.error();
  return modem;
}

std::string modem_settings_text() {
  return "#\n"
         "# The virtual modem, for telnet and SSH callers alike.\n"
         "# The speed its CONNECT message reports. The board keeps the connect speed as a\n"
         "# 16-bit signed number, so a speed above 32767 is reported as CONNECT 28800.\n"
         "modem_connect_speed = 19200\n"
         "# Before the modem rings, a new caller is asked to press ESC twice or RETURN within\n"
         "# this many seconds, so programs that connect and never type cannot hold the line.\n"
         "# An SSH caller's handshake must end within the same time, gate or no gate.\n"
         "modem_esc_gate = on\n"
         "modem_esc_gate_seconds = 30\n"
         "# An address that connects modem_limit_calls times within the window is turned away\n"
         "# for the block time. Callers from this machine (loopback) are left alone unless\n"
         "# modem_limit_loopback is on.\n"
         "modem_limit = on\n"
         "modem_limit_calls = 4\n"
         "modem_limit_window_seconds = 180\n"
         "modem_limit_block_seconds = 600\n"
         "modem_limit_loopback = off\n"
         "# Characters for the caller: auto picks UTF-8 for terminals that name themselves\n"
         "# xterm, putty, linux, screen, tmux, vt100 and the like, and code page 437 bytes\n"
         "# unchanged for BBS terminals (syncterm, ansi, ...), unknown ones and clients that do\n"
         "# not say; utf8 or cp437 force one way.\n"
         "modem_charset = auto\n"
         "# What a caller reads when the line is in use (a line end is added).\n"
         "modem_busy_text = The line is busy. Please call again later.\n"
         "# What a caller reads each time the line rings and the board does not answer (the\n"
         "# sysop is on a local call with the phone on the hook); a line end is added.\n"
         "modem_ring_text = RINGING\n";
}

}  // namespace tw::host
