/*
 * Turns the board's stored text into what a packet carries: colour codes become ANSI sequences or
 * vanish, and a fixed-column date is cut up by position and rebuilt as numbers.
 */
#include "qwk/board_text.h"

#include <array>

#include "store/kit/colour_code.h"

namespace tw::qwk {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string two(int n) {
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

}  // namespace

std::string render_colour_codes(std::string_view text, bool ansi) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != store::kColourCodeLead) {
      out += text[i];
      continue;
    }
    // The character after a lead is consumed with it even when ansi is false, so no stray code
    // letter shows; a lead ending the text is dropped.
    if (i + 1 < text.size()) {
      if (ansi) out += store::colour_code_ansi(text[i + 1]);
      ++i;
    }
  }
  return out;
}

PacketDate packet_date(std::string_view s) {
  // "Aug 05, 1992 03:07 PM"
  PacketDate d;
  // The length test comes first because the fixed indexes and substr calls below rely on 21
  // characters; a mismatch returns d as constructed.
  if (s.size() < 21 || s[3] != ' ' || s[6] != ',' || s[15] != ':') return d;
  int month = 0;
  for (size_t m = 0; m < kMonths.size(); ++m)
    if (s.substr(0, 3) == kMonths[m]) month = static_cast<int>(m) + 1;
  const std::string_view day = s.substr(4, 2);
  const std::string_view year = s.substr(10, 2);
  const std::string_view hour = s.substr(13, 2);
  const std::string_view minute = s.substr(16, 2);
  const std::string_view half = s.substr(19, 2);
  if (month == 0 || !digits(day) || !digits(year) || !digits(hour) || !digits(minute)) return d;
  int h = (hour[0] - '0') * 10 + (hour[1] - '0');
  // 12 PM stays 12 and 12 AM becomes 0, so the sample above gives 08-05-92 and 15:07.
  if (half == "PM" && h < 12) h += 12;
  if (half == "AM" && h == 12) h = 0;
  d.date = two(month) + "-" + std::string(day) + "-" + std::string(year);
  d.time = two(h) + ":" + std::string(minute);
  return d;
}

}  // namespace tw::qwk
