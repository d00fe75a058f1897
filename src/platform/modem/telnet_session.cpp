#include "platform/modem/telnet_session.h"

// clang-format off
#include <cstddef>  // libtelnet.h uses size_t without including its header
#include <libtelnet.h>
#include <new>
// clang-format on

namespace tw::platform {

namespace {

constexpr uint8_t kIac = 255;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;
constexpr uint8_t kWill = 251;
constexpr uint8_t kWont = 252;
constexpr uint8_t kDont = 254;
constexpr uint8_t kTtypeIs = 0;

// What this side agrees to: everything else is refused once, by libtelnet's table.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT}, {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO}, {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},   {-1, 0, 0},
};

}  // namespace

TelnetSession::TelnetSession(Sink& sink, CharsetMode mode)
    : sink_(sink),
      telnet_(telnet_init(kOptions, &TelnetSession::on_event, 0, this), telnet_free),
      charset_(mode) {
  if (!telnet_) throw std::bad_alloc();
}

TelnetSession::~TelnetSession() = default;

void TelnetSession::start() {
  telnet_negotiate(telnet_.get(), TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_.get(), TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_.get(), TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_.get(), TELNET_DO, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_.get(), TELNET_DO, TELNET_TELOPT_TTYPE);
  telnet_negotiate(telnet_.get(), TELNET_DO, TELNET_TELOPT_NAWS);
}

void TelnetSession::on_event(telnet_t*, telnet_event_t* event, void* self) {
  static_cast<TelnetSession*>(self)->handle(*event);
}

void TelnetSession::handle(const telnet_event_t& event) {
  switch (event.type) {
    case TELNET_EV_DATA:
      data(std::string_view(event.data.buffer, event.data.size));
      break;
    case TELNET_EV_SEND:
      sink_.to_network(std::string_view(event.data.buffer, event.data.size));
      break;
    case TELNET_EV_WILL:
      if (event.neg.telopt == TELNET_TELOPT_TTYPE) telnet_ttype_send(telnet_.get());
      break;
    default:
      // Errors and warnings about malformed input leave the stream in its data state; the
      // other events need nothing from this side.
      break;
  }
}

void TelnetSession::pass(std::string_view bytes) {
  if (!bytes.empty()) telnet_recv(telnet_.get(), bytes.data(), bytes.size());
}

void TelnetSession::receive(std::string_view bytes) {
  to_board_.clear();
  std::string run;  // bytes for libtelnet, in order
  auto sb_byte = [this](uint8_t b) {
    // The rest of a long subnegotiation is skipped, never read as typing.
    if (sb_.size() < kMaxTerminalType + 2) sb_.push_back(static_cast<char>(b));
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    switch (stream_) {
      case Stream::kData:
        if (b == kIac) {
          stream_ = Stream::kIac;  // held until the next byte says whether an SB begins
        } else {
          run.push_back(static_cast<char>(b));
        }
        break;
      case Stream::kIac:
        if (b == kSb) {
          stream_ = Stream::kSbOption;
        } else {
          run.push_back(static_cast<char>(kIac));
          run.push_back(static_cast<char>(b));
          stream_ = b >= kWill && b <= kDont ? Stream::kOption : Stream::kData;
          negotiation_ = b;
        }
        break;
      case Stream::kOption:
        run.push_back(static_cast<char>(b));
        stream_ = Stream::kData;
        // libtelnet reports a refusal only for an option that was on, so a client's WONT to
        // our DO TERMINAL-TYPE is seen here.
        if (negotiation_ == kWont && b == TELNET_TELOPT_TTYPE) terminal_type_settled_ = true;
        break;
      case Stream::kSbOption:
        sb_option_ = b;
        sb_.clear();
        stream_ = Stream::kSb;
        break;
      case Stream::kSb:
        if (b == kIac) {
          stream_ = Stream::kSbIac;
        } else {
          sb_byte(b);
        }
        break;
      case Stream::kSbIac:
        if (b == kSe) {
          stream_ = Stream::kData;
          pass(run);  // what came before the subnegotiation goes first
          run.clear();
          subnegotiation_ended();
        } else if (b == kIac) {
          stream_ = Stream::kSb;
          sb_byte(kIac);
        } else {
          // IAC and something else inside a subnegotiation: the subnegotiation is dropped and
          // the command read as one outside it.
          stream_ = Stream::kIac;
          --i;
        }
        break;
    }
  }
  pass(run);
  if (!to_board_.empty()) sink_.to_board(to_board_);
}

void TelnetSession::subnegotiation_ended() {
  if (sb_option_ == TELNET_TELOPT_TTYPE && !sb_.empty() &&
      static_cast<uint8_t>(sb_[0]) == kTtypeIs && !terminal_type_settled_) {
    terminal_type_ = printable_name(std::string_view(sb_).substr(1), kMaxTerminalType);
    terminal_type_settled_ = true;
    charset_.terminal_named(terminal_type_);
  } else if (sb_option_ == TELNET_TELOPT_NAWS && sb_.size() == 4) {
    const auto byte = [this](size_t i) { return static_cast<uint8_t>(sb_[i]); };
    columns_ = byte(0) * 256 + byte(1);
    rows_ = byte(2) * 256 + byte(3);
  }
}

void TelnetSession::data(std::string_view bytes) {
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (transparent_) {
      to_board_.push_back(c);
      continue;
    }
    // A telnet line end (CR LF, CR NUL) or a bare CR is one CR for the board.
    if (after_cr_ && (b == 0 || b == '\n')) {
      after_cr_ = false;
      continue;
    }
    after_cr_ = b == '\r';
    if (const auto board_byte = charset_.from_caller(b)) {
      to_board_.push_back(static_cast<char>(*board_byte));
    }
  }
}

void TelnetSession::send(std::string_view board_bytes) {
  if (!charset_.utf8() || transparent_) {
    telnet_send(telnet_.get(), board_bytes.data(), board_bytes.size());
    return;
  }
  std::string out;
  out.reserve(board_bytes.size() * 3);
  charset_.to_caller(board_bytes, out);
  telnet_send(telnet_.get(), out.data(), out.size());
}

void TelnetSession::send_text(std::string_view text) {
  telnet_send(telnet_.get(), text.data(), text.size());
}

}  // namespace tw::platform
