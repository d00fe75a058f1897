#pragma once
// The telnet protocol on one caller's connection, without the socket: what the client sends goes
// in with receive(), what the caller typed comes out to the sink as code page 437 bytes, and what
// must go on the wire comes out to the sink as well. libtelnet does the option negotiation (its
// option table answers every request once, so negotiation never loops) and the IAC escaping;
// subnegotiations are read here, bounded, and only for the options this side asked for.
//
// At the start the session offers WILL ECHO, WILL SUPPRESS-GO-AHEAD, WILL BINARY and asks DO
// BINARY, DO TERMINAL-TYPE (then SEND) and DO NAWS. Until the terminal type is known the
// charset is code page 437 unchanged; with CharsetMode::kAuto the announced type then decides.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/modem/charset.h"
#include "platform/modem/modem_settings.h"

struct telnet_t;
union telnet_event_t;

namespace tw::platform {

class TelnetSession {
 public:
  class Sink {
   public:
    virtual ~Sink() = default;
    // Bytes for the socket.
    virtual void to_network(std::string_view bytes) = 0;
    // What the caller typed, as code page 437 bytes (CR NUL and CR LF already one CR).
    virtual void to_board(std::string_view bytes) = 0;
  };

  // A subnegotiation is dropped whole up to its IAC SE, however long it is (an IAC and any
  // other command inside one ends it too): none of it ever reaches the board as typing. Only
  // its first bytes are kept, as many as the longest option value read here needs.
  //
  // The longest terminal type kept.
  static constexpr size_t kMaxTerminalType = 64;

  TelnetSession(Sink& sink, CharsetMode mode);
  ~TelnetSession();
  TelnetSession(const TelnetSession&) = delete;
  TelnetSession& operator=(const TelnetSession&) = delete;

  // Sends the opening negotiation.
  void start();
  // Bytes from the client.
  void receive(std::string_view bytes);
  // Board bytes for the caller: translated for a UTF-8 terminal, IAC doubled.
  void send(std::string_view board_bytes);
  // Plain ASCII text from the line itself (prompts, the busy text): IAC-safe, never translated.
  void send_text(std::string_view text);

  // While transparent, bytes pass unchanged both ways apart from the telnet escaping (no charset,
  // no CR folding): for a child program that owns the line, such as a file transfer.
  void set_transparent(bool on) { transparent_ = on; }

  [[nodiscard]] bool utf8() const { return charset_.utf8(); }
  [[nodiscard]] const std::string& terminal_type() const { return terminal_type_; }
  // True once the client has named its terminal or refused to.
  [[nodiscard]] bool terminal_type_settled() const { return terminal_type_settled_; }
  [[nodiscard]] int columns() const { return columns_; }
  [[nodiscard]] int rows() const { return rows_; }

 private:
  static void on_event(telnet_t* telnet, telnet_event_t* event, void* self);
  void handle(const telnet_event_t& event);
  void subnegotiation_ended();
  void data(std::string_view bytes);
  void pass(std::string_view bytes);

  Sink& sink_;
  std::unique_ptr<telnet_t, void (*)(telnet_t*)> telnet_;
  CallerCharset charset_;
  bool transparent_ = false;
  std::string terminal_type_;
  bool terminal_type_settled_ = false;
  int columns_ = 0;
  int rows_ = 0;

  // The telnet stream as far as it matters for finding subnegotiations, which libtelnet never
  // sees: everything else is handed to it.
  enum class Stream : uint8_t { kData, kIac, kOption, kSbOption, kSb, kSbIac };
  Stream stream_ = Stream::kData;
  uint8_t negotiation_ = 0;  // the WILL/WONT/DO/DONT whose option byte comes next
  uint8_t sb_option_ = 0;
  std::string sb_;        // the first kMaxTerminalType + 2 bytes of the subnegotiation
  std::string to_board_;  // what one receive() gives the board
  bool after_cr_ = false;
};

}  // namespace tw::platform
