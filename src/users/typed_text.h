#pragma once
// What a caller types at the account prompts, made safe for the files it reaches, and the
// numeric value of a typed text as the board reads numbers.

#include <string>
#include <string_view>

namespace tw::users {

// The entry without control characters (codes below 32 and 127) and bytes above 127: names,
// passwords and the other account answers go into USERS.@SC, its index and the caller log,
// where a stray CR, a colour code or the activity log's end marker would corrupt what follows.
// The abort code (a lone byte 1) is returned as it is.
[[nodiscard]] std::string printable_entry(std::string_view entry);

// The leading number of a text: optional blanks and sign, digits, a decimal point and an
// exponent (E or D); 0 when the text does not begin with a number. "12A" is 12, "ABC" 0.
[[nodiscard]] double numeric_value(std::string_view text);
// The same rounded to the nearest integer (halves away from zero), kept within 32 bits.
[[nodiscard]] long numeric_value_rounded(std::string_view text);

}  // namespace tw::users
