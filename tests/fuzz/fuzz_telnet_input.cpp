// What a telnet client sends, through the telnet session of a call and the online modem, to the
// bytes the board reads. Nothing may crash, loop or grow without bound, and the board never gets
// more bytes than the client sent.
//
// The first byte picks the charset mode (bits 0-1) and transparency (bit 2); the second the size
// of the pieces the rest arrives in. Every 97th piece the board also sends the piece back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/modem/hayes_modem.h"
#include "platform/modem/telnet_session.h"

namespace {

using namespace tw::platform;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

class Call final : public TelnetSession::Sink, public ModemPhone {
 public:
  explicit Call(CharsetMode mode) : session(*this, mode), modem(clock, *this, 19200) {}
  void to_network(std::string_view bytes) override { network += bytes.size(); }
  void to_board(std::string_view bytes) override {
    board += bytes.size();
    modem.from_caller(bytes);
  }
  void answer() override {}
  void hang_up(HangUpReason) override {}
  void send_to_caller(std::string_view bytes) override { session.send(bytes); }

  VirtualClock clock;
  TelnetSession session;
  HayesModem modem;
  size_t network = 0;
  size_t board = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const CharsetMode modes[] = {CharsetMode::kAuto, CharsetMode::kUtf8, CharsetMode::kCp437,
                               CharsetMode::kAuto};
  Call call(modes[data[0] & 3]);
  call.session.set_transparent((data[0] & 4) != 0);
  const size_t piece = 1 + data[1] % 64;
  call.modem.set_dtr(true);
  (void)call.modem.incoming_call();
  call.modem.run_timers();
  for (const char c : std::string_view("ATA\r"))
    call.modem.from_terminal(static_cast<uint8_t>(c));
  while (call.modem.to_terminal()) {
  }
  check(call.modem.online());
  call.session.start();

  const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
  size_t read = 0;
  int pieces = 0;
  for (size_t at = 0; at < input.size(); at += piece) {
    const std::string_view chunk = input.substr(at, piece);
    call.session.receive(chunk);
    if (++pieces % 97 == 0) {
      for (char c : chunk)
        call.modem.from_terminal(static_cast<uint8_t>(c));
    }
    while (call.modem.to_terminal())
      ++read;
    check(call.board <= at + chunk.size());
    check(call.session.terminal_type().size() <= TelnetSession::kMaxTerminalType);
  }
  check(read == call.board);
  return 0;
}
