#pragma once
// The date of a packed message: "04 Jan 27  03:45:12" as the format fixes it, and the other forms
// writers have used ("Mon  4 Jan 27 03:45", four-digit years, one blank or two, no seconds).

#include <optional>
#include <string>
#include <string_view>

namespace tw::store {

struct FtnDate {
  int year = 1980;  // full year
  int month = 1;    // 1 to 12
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  auto operator<=>(const FtnDate&) const = default;
};

[[nodiscard]] std::string format_ftn_date(const FtnDate& date);
// nullopt when the text holds no day, month, year and time that make sense.
[[nodiscard]] std::optional<FtnDate> parse_ftn_date(std::string_view text);

}  // namespace tw::store
