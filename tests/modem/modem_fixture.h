#pragma once
// A Hayes modem on the virtual clock with a telephone side that records what the modem asked of
// it, and helpers to talk to the modem as the UART would.

#include <string>
#include <string_view>
#include <vector>

#include "platform/modem/hayes_modem.h"

namespace tw::platform::testing {

class RecordingPhone final : public ModemPhone {
 public:
  void answer() override { ++answers; }
  void hang_up(HangUpReason reason) override { hang_ups.push_back(reason); }
  void send_to_caller(std::string_view bytes) override { to_caller.append(bytes); }
  int answers = 0;
  std::vector<HangUpReason> hang_ups;
  std::string to_caller;
};

class ModemFixture {
 public:
  explicit ModemFixture(int32_t speed = 19200) : modem(clock, phone, speed) { modem.set_dtr(true); }
  // Bytes from the terminal, then whatever the modem has for it.
  std::string command(std::string_view bytes) {
    for (char c : bytes)
      modem.from_terminal(static_cast<uint8_t>(c));
    return output();
  }
  std::string output() {
    std::string out;
    while (const auto b = modem.to_terminal())
      out.push_back(static_cast<char>(*b));
    return out;
  }
  void advance_ms(int64_t ms) {
    clock.advance_ms(ms);
    modem.run_timers();
  }
  // A caller rings and the board answers; the modem is then online with echo off.
  void connect() {
    command("ATE0\r");
    (void)modem.incoming_call();
    modem.run_timers();
    command("ATA\r");
  }

  VirtualClock clock;
  RecordingPhone phone;
  HayesModem modem;
};

inline std::string verbose(std::string_view word) {
  return "\r\n" + std::string(word) + "\r\n";
}

}  // namespace tw::platform::testing
