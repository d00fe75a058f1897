/*
 * Turns the modem's received bytes into one upper-cased message, sorts that message into a
 * verdict, and reads the speed out of a connection. The searches are case-sensitive, so they count
 * on the upper-casing done while collecting. Only the collector keeps state; the other functions
 * work from their arguments alone.
 */
#include "lifecycle/modem_messages.h"

#include "store/kit/text_case.h"

#include <cctype>
#include <cmath>

namespace tw::lifecycle {
namespace {

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// VAL: blanks skipped, then an optional sign, digits and a fraction; anything else ends it.
double decimal_value(std::string_view text) {
  size_t i = 0;
  const auto skip_blanks = [&] {
    while (i < text.size() && text[i] == ' ')
      ++i;
  };
  skip_blanks();
  double sign = 1;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') sign = -1;
    ++i;
  }
  double value = 0;
  double scale = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ') continue;
    // A scale of 0 means no point has been seen; a second point fails the digit test and ends the
    // number.
    if (c == '.' && scale == 0) {
      scale = 1;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (scale == 0) {
      value = value * 10 + (c - '0');
    } else {
      scale /= 10;
      value += (c - '0') * scale;
    }
  }
  return sign * value;
}

}  // namespace

bool ModemMessageCollector::add(char byte) {
  text_.push_back(store::ucase_char(static_cast<char>(byte)));
  return byte == '\r' && text_.size() >= 7;
}

ModemMessage classify_modem_message(std::string_view message, std::string_view init_string) {
  if (contains(message, "CONNECT")) return ModemMessage::kConnect;
  if (contains(message, "RING")) return ModemMessage::kRing;
  const std::string echo = store::ucase(init_string);
  // An empty echo must be ruled out first, since a search for empty text succeeds in every
  // message.
  if (contains(message, "OK") || (!echo.empty() && contains(message, echo)))
    return ModemMessage::kIgnored;
  return message.size() > 3 ? ModemMessage::kUnexpected : ModemMessage::kIgnored;
}

ConnectSpeed connect_speed(std::string_view message) {
  if (contains(message, "CONNECT 2400")) return {2400, {}};
  if (contains(message, "CONNECT 1200")) return {1200, {}};
  if (!contains(message, "0") || contains(message, "300")) return {300, {}};
  const size_t at = message.find("CONNECT");
  const std::string_view kept = at == std::string_view::npos ? message : message.substr(at);
  // "CONNECT 9600/ARQ" gives "9600/", which reads as 9600; the size test keeps substr from
  // throwing on a shorter message.
  const std::string_view digits = kept.size() > 8 ? kept.substr(8, 5) : std::string_view{};
  const double value = std::round(decimal_value(digits));
  int16_t speed = 300;
  // Limited before the cast, because converting an out-of-range double to int16_t is undefined.
  if (value > 32767) {
    speed = 32767;
  } else if (value >= 1) {
    speed = static_cast<int16_t>(value);
  }
  return {speed, std::string(kept)};
}

}  // namespace tw::lifecycle
