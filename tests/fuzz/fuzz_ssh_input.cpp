// What an SSH client's session channel carries, as libssh hands it over (the pty request, window
// changes, the shell request, the user name, channel data), through the board's side of the
// session and the online modem to the bytes the board reads. Nothing may crash, loop or grow
// without bound; what the client says of itself stays printable and bounded; the board never
// gets more bytes than the client sent; and how the data was cut into reads changes nothing (a
// UTF-8 sequence across two reads included).
//
// The first byte picks the charset mode (bits 0-1) and transparency (bit 2); the rest is a list
// of events, each a kind byte and what follows it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "online_modem.h"
#include "platform/modem/hayes_modem.h"
#include "platform/modem/ssh_session.h"

namespace {

using namespace tw::platform;

using tw::fuzz::check;

struct Event {
  enum class Kind : uint8_t { kPty, kWindow, kShell, kUser, kData } kind;
  std::string text;
  int columns = 0;
  int rows = 0;
};

// Reads the events; a cut-off event at the end is dropped.
std::vector<Event> events_of(std::string_view input) {
  std::vector<Event> events;
  size_t at = 0;
  auto take = [&](size_t n) {
    const std::string_view piece = input.substr(std::min(at, input.size()), n);
    at += n;
    return piece;
  };
  auto side = [&] {
    const std::string_view b = take(2);
    return b.size() < 2
               ? 0
               : static_cast<int16_t>(static_cast<uint8_t>(b[0]) << 8 | static_cast<uint8_t>(b[1]));
  };
  while (at < input.size()) {
    Event e{static_cast<Event::Kind>(static_cast<uint8_t>(input[at++]) % 5), {}, 0, 0};
    if (e.kind == Event::Kind::kPty || e.kind == Event::Kind::kUser ||
        e.kind == Event::Kind::kData) {
      const std::string_view length = take(1);
      if (length.empty()) break;
      e.text = std::string(take(static_cast<uint8_t>(length[0])));
    }
    if (e.kind == Event::Kind::kPty || e.kind == Event::Kind::kWindow) {
      e.columns = side();
      e.rows = side();
    }
    if (at > input.size()) break;
    events.push_back(std::move(e));
  }
  return events;
}

// The session given the events, with its data in single bytes when `bytewise`, online through
// the modem: what the board reads is echoed back out through the session.
class Call final : public ModemPhone {
 public:
  Call(CharsetMode mode, bool transparent) : session(mode), modem(clock, *this, 19200) {
    session.set_transparent(transparent);
    check(tw::fuzz::answer_call(modem));
  }
  void answer() override {}
  void hang_up(HangUpReason) override {}
  void send_to_caller(std::string_view bytes) override { session.to_caller(bytes, wire); }

  void run(const std::vector<Event>& events, bool bytewise) {
    size_t sent = 0;
    for (const Event& e : events) {
      switch (e.kind) {
        case Event::Kind::kPty:
          (void)session.request_pty(e.text, e.columns, e.rows);
          break;
        case Event::Kind::kWindow:
          session.change_window(e.columns, e.rows);
          break;
        case Event::Kind::kShell:
          (void)session.begin();
          break;
        case Event::Kind::kUser:
          session.set_user(e.text);
          break;
        case Event::Kind::kData:
          sent += e.text.size();
          for (size_t at = 0; at < e.text.size(); at += bytewise ? 1 : e.text.size()) {
            std::string for_board;
            session.from_caller(std::string_view(e.text).substr(at, bytewise ? 1 : e.text.size()),
                                for_board);
            board += for_board;
            modem.from_caller(for_board);
          }
          std::string read;
          while (const auto b = modem.to_terminal())
            read.push_back(static_cast<char>(*b));
          for (const char c : read)
            modem.from_terminal(static_cast<uint8_t>(c));
          read_by_board += read;
          break;
      }
      check(board.size() <= sent);
      check(session.terminal_type().size() <= SshSession::kMaxTerminalType);
      check(session.user().size() <= SshSession::kMaxUserName);
      for (const char c : session.terminal_type() + session.user())
        check(c > ' ' && c < 0x7F);
      check(session.columns() >= 0 && session.columns() <= SshSession::kMaxWindowSide);
      check(session.rows() >= 0 && session.rows() <= SshSession::kMaxWindowSide);
    }
    check(read_by_board == board);
  }

  VirtualClock clock;
  SshSession session;
  HayesModem modem;
  std::string board;
  std::string read_by_board;
  std::string wire;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const CharsetMode mode = tw::fuzz::charset_of(data[0]);
  const bool transparent = (data[0] & 4) != 0;
  const std::vector<Event> events =
      events_of(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  Call whole(mode, transparent);
  whole.run(events, false);
  Call bytewise(mode, transparent);
  bytewise.run(events, true);
  check(bytewise.board == whole.board);
  check(bytewise.session.utf8() == whole.session.utf8());
  check(bytewise.wire == whole.wire);
  return 0;
}
