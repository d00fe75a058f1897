#pragma once
// The modem's result messages on the wait screen: collecting one from the received bytes, what
// it means, and the connect speed a CONNECT message gives. No I/O here: the wait screen feeds
// the collector and acts on the verdict.

#include <cstdint>
#include <string>
#include <string_view>

namespace tw::lifecycle {

// Collects one message, byte by byte, upper-cased. A message is complete when it holds a
// carriage return at or after its 7th character ("\r\nRING\r" is), or when the modem has been
// silent for kQuietSeconds after the last byte.
class ModemMessageCollector {
 public:
  static constexpr double kQuietSeconds = 3.0;

  // Adds a byte; true when the message is complete.
  bool add(char byte);
  [[nodiscard]] const std::string& text() const { return text_; }

 private:
  std::string text_;
};

enum class ModemMessage {
  kConnect,     // a connection: see connect_speed()
  kRing,        // an incoming call: answer it
  kIgnored,     // "OK", the init string's echo, or three characters or fewer
  kUnexpected,  // anything else: the modem gets "AT" again
};
// What an upper-cased message means; the tests go in this order, so a message with both
// "RING" and "CONNECT" is a connection.
[[nodiscard]] ModemMessage classify_modem_message(std::string_view message,
                                                  std::string_view init_string);

// The connect speed of a CONNECT message. "CONNECT 2400" and "CONNECT 1200" are read as such; a
// message without a "0" or with "300" is 300; otherwise the up to five characters after
// "CONNECT " are read as a decimal number. The board keeps the speed in 16 bits: a speed above
// 32767 ("CONNECT 33600", "CONNECT 57600") is taken as 32767, and a CONNECT whose speed reads
// as 0 (no digits where the speed belongs) as 300, so that a remote call is never taken for a
// local logon.
struct ConnectSpeed {
  int16_t speed = 0;
  // The message from "CONNECT" on, when the call's activity record is to begin with it (the
  // speed was read from the message's digits); empty otherwise.
  std::string logged_text;
};
[[nodiscard]] ConnectSpeed connect_speed(std::string_view message);

}  // namespace tw::lifecycle
