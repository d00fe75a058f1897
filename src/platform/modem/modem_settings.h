#pragma once
// How the virtual modem behaves: where it listens for telnet callers, the speed it reports, how it
// screens new callers and how it translates characters for them (telnet and SSH callers alike).
// The host reads these from the board's host settings file; the defaults are a new board's.

#include <cstdint>
#include <string>

namespace tw::platform {

// How board bytes reach a caller's terminal.
enum class CharsetMode : uint8_t {
  kAuto,   // by the terminal type the caller's client announces (see charset.h)
  kUtf8,   // always: code page 437 shown as UTF-8, typed UTF-8 read back as code page 437
  kCp437,  // never: bytes pass unchanged both ways
};

struct ModemSettings {
  // The telnet listener's address: a host name or numeric address, or "" for every address (IPv4
  // and IPv6). Port 0 takes any free port (tests). A line that answers SSH callers alone has no
  // telnet listener.
  bool telnet = true;
  std::string host = "127.0.0.1";
  int port = 2323;

  // The speed in the CONNECT message (see reported_connect_speed).
  int32_t connect_speed = 19200;

  // Before the modem rings for a new caller, the caller is asked to press ESC twice or RETURN
  // within this many seconds, so programs that connect and never type cannot hold the line.
  bool esc_gate = true;
  int esc_gate_seconds = 30;

  // An address that connects limit_calls times within limit_window_seconds is turned away, and
  // stays turned away for limit_block_seconds. Loopback callers are left alone unless
  // limit_loopback is set (the sysop testing on the board's own machine).
  bool limit = true;
  int limit_calls = 4;
  int limit_window_seconds = 180;
  int limit_block_seconds = 600;
  bool limit_loopback = false;

  CharsetMode charset = CharsetMode::kAuto;

  // What a caller hears when the line is in use, the modem is off hook or the board is not
  // ready for calls; a line end is added.
  std::string busy_text = "The line is busy. Please call again later.";
  // What a ringing caller hears each time a ring goes by unanswered (the sysop is on a local
  // call with the phone on the hook, or the board is slow to answer); a line end is added.
  std::string ring_text = "RINGING";

  // The address of the TLS proxy in front of the web side whose X-Forwarded-For names the
  // caller for the per-address limits; "" believes no forwarded address.
  std::string web_trusted_proxy;

  bool operator==(const ModemSettings&) const = default;
};

// The board keeps the connect speed as a 16-bit signed number, so a speed above 32767 cannot
// reach it. Such a configured speed is reported as "CONNECT 28800", the fastest standard modem
// speed the board can hold; speeds up to 32767 are reported as configured.
inline constexpr int32_t kFastestReportableSpeed = 28800;
[[nodiscard]] constexpr int32_t reported_connect_speed(int32_t configured) {
  return configured > 32767 ? kFastestReportableSpeed : configured;
}

}  // namespace tw::platform
