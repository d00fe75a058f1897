// What a telnet client sends, through the telnet session of a call and the online modem, to the
// bytes the board reads. Nothing may crash, loop or grow without bound, the board never gets
// more bytes than the client sent, and how the bytes were cut into reads changes nothing: the
// input cut in two at every point, and cut into single bytes, decodes as the input read whole
// (an IAC, a CR NUL, a UTF-8 sequence or a subnegotiation across two reads included).
//
// The first byte picks the charset mode (bits 0-1) and transparency (bit 2); the rest is what
// the client sends.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "online_modem.h"
#include "platform/modem/hayes_modem.h"
#include "platform/modem/telnet_session.h"

namespace {

using namespace tw::platform;

using tw::fuzz::check;

// Everything a session makes of its input.
struct Decoded {
  std::string board;
  std::string network;
  std::string terminal_type;
  bool settled = false;
  bool utf8 = false;
  int columns = 0;
  int rows = 0;
  bool operator==(const Decoded&) const = default;
};

class Session final : public TelnetSession::Sink {
 public:
  Session(CharsetMode mode, bool transparent) : session(*this, mode) {
    session.set_transparent(transparent);
    session.start();
    decoded.network.clear();  // the opening negotiation is the same for every input
  }
  void to_network(std::string_view bytes) override { decoded.network.append(bytes); }
  void to_board(std::string_view bytes) override { decoded.board.append(bytes); }

  // Reads the input in two pieces, cut at `cut`, or in single bytes when `cut` is 0.
  Decoded read(std::string_view input, size_t cut) {
    for (size_t at = 0; at < input.size();) {
      const size_t end = cut == 0 ? at + 1 : at < cut ? cut : input.size();
      session.receive(input.substr(at, end - at));
      at = end;
      check(decoded.board.size() <= at);
      check(session.terminal_type().size() <= TelnetSession::kMaxTerminalType);
    }
    decoded.terminal_type = session.terminal_type();
    decoded.settled = session.terminal_type_settled();
    decoded.utf8 = session.utf8();
    decoded.columns = session.columns();
    decoded.rows = session.rows();
    return decoded;
  }

  TelnetSession session;
  Decoded decoded;
};

// The session on a call: what it gives the board goes through the online modem to the UART,
// and the board sends it back, out through the modem and the session's output side.
class Call final : public TelnetSession::Sink, public ModemPhone {
 public:
  explicit Call(CharsetMode mode) : session(*this, mode), modem(clock, *this, 19200) {
    check(tw::fuzz::answer_call(modem));
    session.start();
  }
  void to_network(std::string_view) override {}
  void to_board(std::string_view bytes) override {
    board += bytes.size();
    modem.from_caller(bytes);
  }
  void answer() override {}
  void hang_up(HangUpReason) override {}
  void send_to_caller(std::string_view bytes) override { session.send(bytes); }

  void read(std::string_view input) {
    size_t read_by_board = 0;
    for (size_t at = 0; at < input.size(); at += 7) {
      session.receive(input.substr(at, 7));
      std::string echo;
      while (const auto b = modem.to_terminal())
        echo.push_back(static_cast<char>(*b));
      read_by_board += echo.size();
      for (const char c : echo)
        modem.from_terminal(static_cast<uint8_t>(c));
    }
    check(read_by_board == board);
  }

  VirtualClock clock;
  TelnetSession session;
  HayesModem modem;
  size_t board = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const CharsetMode mode = tw::fuzz::charset_of(data[0]);
  const bool transparent = (data[0] & 4) != 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  const Decoded whole = Session(mode, transparent).read(input, input.size());
  check(Session(mode, transparent).read(input, 0) == whole);
  for (size_t cut = 1; cut < input.size(); ++cut)
    check(Session(mode, transparent).read(input, cut) == whole);

  Call call(mode);
  call.session.set_transparent(transparent);
  call.read(input);
  return 0;
}
