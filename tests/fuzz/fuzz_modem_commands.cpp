// The modem's command side: whatever the terminal sends, mixed with the telephone and the clock
// doing their part, must leave the modem consistent and its buffers bounded.
//
// Input bytes go to the modem as terminal bytes, except these, which act on the rest:
//   0xF8 n  the clock moves n * 50 ms        0xF9    DTR toggles
//   0xFA    a caller wants to ring           0xFB    the caller leaves
//   0xFC n  the caller sends byte n          0xFD n  byte n goes to the terminal as it is
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz_check.h"
#include "platform/modem/at_command.h"
#include "platform/modem/hayes_modem.h"

namespace {

using tw::platform::HayesModem;
using tw::platform::ModemPhone;

class Phone final : public ModemPhone {
 public:
  void answer() override { ++answers; }
  void hang_up(HangUpReason) override {}
  void send_to_caller(std::string_view bytes) override { sent += bytes.size(); }
  size_t answers = 0;
  size_t sent = 0;
};

using tw::fuzz::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)tw::platform::parse_at_line(std::string_view(reinterpret_cast<const char*>(data), size));

  tw::platform::VirtualClock clock;
  Phone phone;
  HayesModem modem(clock, phone, 19200);
  modem.set_dtr(true);
  bool dtr = true;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    const bool has_next = i + 1 < size;
    switch (b) {
      case 0xF8:
        if (has_next) clock.advance_ms(int64_t{data[++i]} * 50);
        modem.run_timers();
        break;
      case 0xF9:
        dtr = !dtr;
        modem.set_dtr(dtr);
        break;
      case 0xFA:
        (void)modem.incoming_call();
        modem.run_timers();
        break;
      case 0xFB:
        modem.caller_left();
        break;
      case 0xFC:
        if (has_next) {
          const char c = static_cast<char>(data[++i]);
          modem.from_caller(std::string_view(&c, 1));
        }
        break;
      case 0xFD:
        if (has_next) modem.from_terminal(data[++i]);
        break;
      default:
        modem.from_terminal(b);
    }
    check(modem.pending_for_terminal() <= HayesModem::kMaxForTerminal);
    check(modem.carrier() == (modem.line_state() == HayesModem::LineState::kConnected));
    check(!modem.online() || modem.carrier());
    check(!modem.accepting_calls() || (modem.dtr() && !modem.off_hook()));
    if (i % 64 == 0) {
      while (modem.to_terminal()) {
      }
    }
  }
  return 0;
}
