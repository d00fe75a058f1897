/*
 * Reads the settings file into a map of trimmed texts, and turns the entries about the board's
 * permissions into typed allowances. load checks only the shape of a line; whether a key is known
 * or its value makes sense is left to whoever reads the key. kAllowanceKeys serves both
 * read_host_allowances and default_host_settings_text, so an entry added there reaches the reading
 * and the text of a new file together.
 */
#include "host/host_settings.h"

#include <fstream>

#include "host/modem_settings_file.h"
#include "host/setting_keys.h"

namespace tw::host {
namespace {

std::string trim(const std::string& text) {
  // The carriage return is in the set so that a file with CRLF line ends reads the same where
  // getline leaves it on the line.
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

using A = board::HostAllowances;

constexpr SettingKey<A> kAllowanceKeys[] = {
    {"#\n"
     "# The batch files the board runs (DOSDROP.BAT, the sysop module's drop to DOS; GO.BAT;\n"
     "# the transfer protocols' and the doors' batch files) run commands on this machine, as\n"
     "# the user the board runs as. From a remote call nothing writes one of them unless\n"
     "# this is on: not the sysop module's F, the door utility (nor which file a door runs),\n"
     "# an upload, a file renamed or moved, nor a file directory or sub-board set to lie\n"
     "# among them; at the console they always may. Whoever passes the sysop's passwords\n"
     "# on the line can then run any command here: turn it on only for a line you trust.\n",
     "remote_batch_editing", Flag<A>{&A::remote_batch_editing}},
};

}  // namespace

std::variant<HostSettings, std::string> HostSettings::load(const std::filesystem::path& file) {
  HostSettings settings;
  std::ifstream in(file);
  // A file that exists but cannot be opened ends here too, with no error.
  if (!in) return settings;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Everything from the first # goes, even inside a value, so no value can hold one: "com1 =
    // telnet::2323 # all" becomes "com1 = telnet::2323".
    const std::string text = trim(line.substr(0, line.find('#')));
    if (text.empty()) continue;
    const size_t equals = text.find('=');
    // A key is required but a value is not: "com1 =" is stored as an empty text, which line_specs
    // takes as no line on that port.
    if (equals == std::string::npos || trim(text.substr(0, equals)).empty()) {
      return file.string() + ":" + std::to_string(number) + ": expected \"key = value\", got \"" +
             text + "\"";
    }
    // The split is at the first =, so a value may contain more of them. A key given twice keeps
    // the later value.
    settings.values_[trim(text.substr(0, equals))] = trim(text.substr(equals + 1));
  }
  return settings;
}

std::optional<std::string> HostSettings::get(const std::string& key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::optional<bool> on_or_off(std::string_view value) {
  // Matches exact lower-case words, so "ON" gives nullopt.
  if (value == "on" || value == "yes" || value == "true" || value == "1") return true;
  if (value == "off" || value == "no" || value == "false" || value == "0") return false;
  return std::nullopt;
}

std::variant<board::HostAllowances, std::string> read_host_allowances(
    const HostSettings& settings) {
  board::HostAllowances allowed;
  if (std::string error = read_keys(settings, kAllowanceKeys, allowed); !error.empty())
    return error;
  return allowed;
}

std::string default_host_settings_text() {
  // load has to accept this text: the explanations are comments, while com1 is a live setting that
  // parse_line_spec must be able to read.
  return "# Tarnwick BBS host settings: how the PC behind the board is wired.\n"
         "# The board's own configuration is CONFIG.@SC in TWBBS/.\n"
         "#\n"
         "# The line on each COM port: the virtual modem, answering telnet callers on\n"
         "# telnet:HOST:PORT, SSH callers on ssh:HOST:PORT and web browsers on ws:HOST:PORT (any\n"
         "# of them, with commas between), or a serial device such as /dev/ttyS0 with a real\n"
         "# modem on it. A HOST of 127.0.0.1 takes callers from this machine only; leave it\n"
         "# empty (telnet::2323) for every address. SSH callers log on to the board as telnet "
         "callers do (SSH asks them\n"
         "# for no password); the first start makes the board's SSH host key,\n"
         "# ssh_host_ed25519_key beside this file, and prints its fingerprint for you to\n"
         "# publish. A web browser opens http://HOST:PORT/ of the ws part and calls from the\n"
         "# page there (no file transfers). Drop a part to turn that kind of caller off.\n"
         "# --com1 .. --com4 on the command line take precedence.\n"
         "com1 = telnet:127.0.0.1:2323,ssh:127.0.0.1:2222,ws:127.0.0.1:8023\n" +
         modem_settings_text() + keys_text(kAllowanceKeys, board::HostAllowances{});
}

}  // namespace tw::host
