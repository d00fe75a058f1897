/*
 * Converts between the date text of a packed message and its numeric fields. Writing gives one
 * fixed layout; reading is loose, cutting the text into words at blanks, hyphens and commas and
 * then taking day, month, year and clock by position. The helpers report failure by value,
 * month_of() with 0 and number() with nullopt, and the parser uses both to tell a weekday in front
 * from a day.
 */
#include "store/echomail/ftn_date.h"

#include <array>
#include <cctype>
#include <charconv>
#include <vector>

#include "store/kit/time_helpers.h"

namespace tw::store {

namespace {

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string two(int n) {
  return ZeroPad(n, 2);
}

int month_of(std::string_view word) {
  // The first three letters decide, whatever their case, so "JAN" and "January" both give 1; a
  // shorter word is refused before word[2] is read.
  if (word.size() < 3) return 0;
  for (size_t m = 0; m < kMonths.size(); ++m) {
    const std::string_view name = kMonths[m];
    bool same = true;
    for (size_t i = 0; i < 3; ++i)
      same = same && std::tolower(static_cast<unsigned char>(word[i])) ==
                         std::tolower(static_cast<unsigned char>(name[i]));
    if (same) return static_cast<int>(m) + 1;
  }
  return 0;
}

std::optional<int> number(std::string_view word) {
  int value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string format_ftn_date(const FtnDate& d) {
  // A month out of range is written as Jan, which keeps the index inside kMonths.
  const int month = d.month >= 1 && d.month <= 12 ? d.month : 1;
  return two(d.day) + " " + kMonths[static_cast<size_t>(month - 1)] + " " + two(d.year % 100) +
         "  " + two(d.hour) + ":" + two(d.minute) + ":" + two(d.second);
}

std::optional<FtnDate> parse_ftn_date(std::string_view text) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '-' || text[at] == ','))
      ++at;
    const size_t start = at;
    while (at < text.size() && text[at] != ' ' && text[at] != '-' && text[at] != ',')
      ++at;
    if (at > start) words.push_back(text.substr(start, at - start));
  }
  // A weekday in front (the SEAdog form) is passed over.
  if (!words.empty() && !number(words[0]) && month_of(words[0]) == 0) words.erase(words.begin());
  if (words.size() < 4) return std::nullopt;
  FtnDate d;
  const std::optional<int> day = number(words[0]);
  d.month = month_of(words[1]);
  const std::optional<int> year = number(words[2]);
  if (!day || d.month == 0 || !year) return std::nullopt;
  d.day = *day;
  d.year = *year;
  // Two-digit years: 80 to 99 are the 1900s, the rest this century.
  if (d.year < 80) {
    d.year += 2000;
  } else if (d.year < 100) {
    d.year += 1900;
  }
  const std::string_view clock = words[3];
  std::array<int, 3> parts{0, 0, 0};
  size_t part = 0;
  size_t from = 0;
  // The loop runs one step past the last character so that the end of the text closes the last
  // part as a colon would: "03:45" gives 3 and 45, and the seconds stay 0.
  for (size_t i = 0; i <= clock.size(); ++i) {
    if (i == clock.size() || clock[i] == ':') {
      if (part >= parts.size()) return std::nullopt;
      const std::optional<int> n = number(clock.substr(from, i - from));
      if (!n) return std::nullopt;
      parts[part++] = *n;
      from = i + 1;
    }
  }
  if (part < 2) return std::nullopt;
  d.hour = parts[0];
  d.minute = parts[1];
  d.second = parts[2];
  // The time needs no lower bounds: a hyphen separates words, so no number read here is negative.
  if (d.day < 1 || d.day > 31 || d.year > 2099 || d.hour > 23 || d.minute > 59 || d.second > 59)
    return std::nullopt;
  return d;
}

}  // namespace tw::store
