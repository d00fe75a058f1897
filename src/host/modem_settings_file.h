#pragma once
// The virtual modem's keys in the host settings file (modem_connect_speed, modem_esc_gate, ...),
// read into the modem's settings. Keys that are absent keep their defaults.

#include <string>
#include <variant>

#include "host/host_settings.h"
#include "platform/modem/modem_settings.h"

namespace tw::host {

// The modem settings, or a message naming the key whose value is wrong.
[[nodiscard]] std::variant<platform::ModemSettings, std::string> read_modem_settings(
    const HostSettings& settings);

// The settings file's text for the modem keys, with what they mean and these values (a new
// board's file has the defaults).
[[nodiscard]] std::string modem_settings_text(const platform::ModemSettings& values = {});

}  // namespace tw::host
