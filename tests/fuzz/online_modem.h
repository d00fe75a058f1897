#pragma once
// For the fuzz targets of what a caller sends: a modem answering the call, and the charset the
// input picks.

#include <cstdint>
#include <string_view>

#include "platform/modem/hayes_modem.h"
#include "platform/modem/modem_settings.h"

namespace tw::fuzz {

// Rings the modem, answers with ATA and drops its result codes; true once it is online.
inline bool answer_call(tw::platform::HayesModem& modem) {
  modem.set_dtr(true);
  (void)modem.incoming_call();
  modem.run_timers();
  for (const char c : std::string_view("ATA\r"))
    modem.from_terminal(static_cast<uint8_t>(c));
  while (modem.to_terminal()) {
  }
  return modem.online();
}

// The charset mode a fuzz input's first byte picks with its two low bits.
inline tw::platform::CharsetMode charset_of(uint8_t byte) {
  using tw::platform::CharsetMode;
  const CharsetMode modes[] = {CharsetMode::kAuto, CharsetMode::kUtf8, CharsetMode::kCp437,
                               CharsetMode::kAuto};
  return modes[byte & 3];
}

}  // namespace tw::fuzz
