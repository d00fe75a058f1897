#pragma once
// Board texts as other terminals take them: the board's colour codes (byte 3 and a selector) as
// ANSI sequences, or left out for a caller without ANSI; and the board's DateStamp
// ("Aug 05, 1992 03:07 PM") as a packet's date ("08-05-92") and time ("15:07").

#include <string>
#include <string_view>

namespace tw::qwk {

// Every colour code as its ANSI sequence (ansi) or dropped (!ansi).
[[nodiscard]] std::string render_colour_codes(std::string_view text, bool ansi);

struct PacketDate {
  std::string date = "01-01-80";  // MM-DD-YY
  std::string time = "00:00";     // HH:MM
};
// A DateStamp's date and time; the defaults for a text that is not one.
[[nodiscard]] PacketDate packet_date(std::string_view date_stamp);

}  // namespace tw::qwk
