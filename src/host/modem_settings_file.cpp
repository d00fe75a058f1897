/*
 * Ties each modem key to its member of the modem settings, its permitted values and the text shown
 * above it, all in one table. Reading a settings file and writing a new one both walk that table
 * through the shared key templates, so a row added here is read, checked and written with no other
 * change.
 */
#include "host/modem_settings_file.h"

#include "host/setting_keys.h"

namespace tw::host {
namespace {

using platform::CharsetMode;
using M = platform::ModemSettings;

// The names are matched exactly: "UTF8" is refused with "modem_charset must be auto, utf8 or
// cp437, not "UTF8"". The table below keeps only a span over this array, so the array must live as
// long as the table.
constexpr std::pair<std::string_view, CharsetMode> kCharsets[] = {
    {"auto", CharsetMode::kAuto}, {"utf8", CharsetMode::kUtf8}, {"cp437", CharsetMode::kCp437}};

// The order of the rows is both the order of the lines in the written file and the order of
// checking, so it decides which of two wrong keys is reported. A row with an empty comment is
// written directly under the row before it and shares that row's explanation. Number bounds are
// inclusive.
constexpr SettingKey<M, CharsetMode> kModemKeys[] = {
    {"#\n"
     "# The virtual modem, for telnet and SSH callers alike.\n"
     "# The speed its CONNECT message reports. The board keeps the connect speed as a\n"
     "# 16-bit signed number, so a speed above 32767 is reported as CONNECT 28800.\n",
     "modem_connect_speed", Number<M>{&M::connect_speed, 300, 1'000'000}},
    {"# Before the modem rings, a new caller is asked to press ESC twice or RETURN within\n"
     "# this many seconds, so programs that connect and never type cannot hold the line.\n"
     "# An SSH caller's handshake must end within the same time, gate or no gate.\n",
     "modem_esc_gate", Flag<M>{&M::esc_gate}},
    {"", "modem_esc_gate_seconds", Number<M>{&M::esc_gate_seconds, 1, 3600}},
    {"# An address that connects modem_limit_calls times within the window is turned away\n"
     "# for the block time. Callers from this machine (loopback) are left alone unless\n"
     "# modem_limit_loopback is on.\n",
     "modem_limit", Flag<M>{&M::limit}},
    {"", "modem_limit_calls", Number<M>{&M::limit_calls, 1, 1000}},
    {"", "modem_limit_window_seconds", Number<M>{&M::limit_window_seconds, 1, 86400}},
    {"", "modem_limit_block_seconds", Number<M>{&M::limit_block_seconds, 1, 86400 * 7}},
    {"", "modem_limit_loopback", Flag<M>{&M::limit_loopback}},
    {"# Characters for the caller: auto picks UTF-8 for terminals that name themselves\n"
     "# xterm, putty, linux, screen, tmux, vt100 and the like, and code page 437 bytes\n"
     "# unchanged for BBS terminals (syncterm, ansi, ...), unknown ones and clients that do\n"
     "# not say; utf8 or cp437 force one way.\n",
     "modem_charset", Word<M, CharsetMode>{&M::charset, kCharsets}},
    {"# What a caller reads when the line is in use (a line end is added).\n", "modem_busy_text",
     Text<M>{&M::busy_text}},
    {"# What a caller reads each time the line rings and the board does not answer (the\n"
     "# sysop is on a local call with the phone on the hook); a line end is added.\n",
     "modem_ring_text", Text<M>{&M::ring_text}},
    {"# The web side's callers come through a TLS proxy (nginx, caddy) when the page is on\n"
     "# the internet: name the proxy's address here (127.0.0.1 for one on this machine) and\n"
     "# the per-address limits go by the caller's address the proxy forwards\n"
     "# (X-Forwarded-For); empty, every caller is the address that connected.\n",
     "web_trusted_proxy", Text<M>{&M::web_trusted_proxy}},
};

}  // namespace

std::variant<platform::ModemSettings, std::string> read_modem_settings(
    const HostSettings& settings) {
  platform::ModemSettings modem;
  // A wrong value ends the reading with the later keys unread, so the half-filled settings are
  // dropped and only the message is returned.
  if (std::string error = read_keys(settings, kModemKeys, modem); !error.empty()) return error;
  return modem;
}

std::string modem_settings_text(const platform::ModemSettings& values) {
  return keys_text(kModemKeys, values);
}

}  // namespace tw::host
