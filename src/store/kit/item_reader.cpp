/*
 * Parses comma- and line-separated items out of a byte view that the caller must keep alive, and
 * builds text of the same format in memory. The typed reads go through read_item, which skips
 * leading blanks and line ends, cuts out one item and takes its separator; number reads then check
 * the text before converting it. The reads share one cursor, pos_, so they have to be made in the
 * order the items stand. On the writing side, separate runs before each item and end_line resets
 * its flag.
 */
#include "store/kit/item_reader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/core/runtime_error.h"

namespace tw::store {
namespace {

using platform::ErrorNumber;
using platform::RuntimeError;

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}
bool is_line_end(char c) {
  return c == '\r' || c == '\n';
}
bool is_separator(char c) {
  return c == ',' || is_line_end(c);
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back()))
    text.remove_suffix(1);
  return text;
}

// The item as shown in a message: its start, cut to a readable length.
std::string shown(std::string_view text) {
  constexpr size_t kShown = 40;
  return "\"" + std::string(text.substr(0, kShown)) + (text.size() > kShown ? "...\"" : "\"");
}

// Callers count on this never returning: read_integer uses its value right after the call.
[[noreturn]] void type_mismatch(std::string_view text, const char* type, size_t offset) {
  throw RuntimeError(ErrorNumber::kTypeMismatch, "type mismatch: " + shown(text) + " where " +
                                                     type + " belongs (byte " +
                                                     std::to_string(offset) + ")");
}

[[noreturn]] void overflow(std::string_view text, const char* type, size_t offset) {
  throw RuntimeError(ErrorNumber::kOverflow, "overflow: " + shown(text) + " does not fit " + type +
                                                 " (byte " + std::to_string(offset) + ")");
}

// Decimal digits with an optional sign, nothing else.
bool parse_decimal(std::string_view text, int64_t& value) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A lone sign is not a number: "-" is empty here once its sign is taken off.
  if (text.empty()) return false;
  constexpr int64_t kBeyondAnyType = int64_t{1} << 40;
  int64_t magnitude = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    // Stops growing at 2^40 or above, so a long run of digits cannot overflow int64_t, yet the
    // result stays outside both integer types and read_integer reports it as overflow. Twenty
    // nines stop at 9999999999999. The loop still runs on, so a later non-digit is a mismatch, not
    // an overflow.
    if (magnitude < kBeyondAnyType) magnitude = magnitude * 10 + (c - '0');
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

// [sign] digits [. digits] [E|D [sign] digits], with at least one digit before the exponent.
bool is_real_text(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    ++i;
    ++digits;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      ++i;
      ++digits;
    }
  }
  // Digits on either side of the point count together, so "5." and ".5" pass while "." and "+"
  // fail.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponent_digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      ++i;
      ++exponent_digits;
    }
    if (exponent_digits == 0) return false;
  }
  return i == text.size();
}

}  // namespace

void ItemReader::consume_separator() {
  if (pos_ >= bytes_.size()) {
    last_separator_ = Separator::kEndOfData;
  } else if (bytes_[pos_] == ',') {
    ++pos_;
    last_separator_ = Separator::kComma;
  } else {
    // CR LF goes as one line end. A bare LF fails the first test and is taken by the second.
    if (bytes_[pos_] == '\r') ++pos_;
    if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
    last_separator_ = Separator::kLineEnd;
  }
}

void ItemReader::skip_to_separator() {
  while (pos_ < bytes_.size() && !is_separator(bytes_[pos_]))
    ++pos_;
}

std::string ItemReader::read_item(bool& quoted) {
  while (pos_ < bytes_.size() && (is_blank(bytes_[pos_]) || is_line_end(bytes_[pos_])))
    ++pos_;
  if (pos_ >= bytes_.size()) {
    throw RuntimeError(ErrorNumber::kInputPastEndOfFile,
                       "input past end of file (byte " + std::to_string(pos_) + ")");
  }
  // Taken after the skipped blanks, so the length limit and its message count from the item's own
  // first byte.
  const size_t start = pos_;
  const auto too_long = [&] {
    return RuntimeError(ErrorNumber::kOutOfStringSpace,
                        "an item longer than " + std::to_string(kMaxItemLength) + " bytes (byte " +
                            std::to_string(start) + ")");
  };
  quoted = bytes_[pos_] == '"';
  std::string text;
  if (quoted) {
    ++pos_;
    // Without a closing quote the item runs on to the end of the data or to the length limit.
    while (pos_ < bytes_.size()) {
      // The cursor is already past c, so the test below looks at the byte after a quote. A doubled
      // quote skips its second half and falls through to be stored once: "a""b" gives a"b.
      const char c = bytes_[pos_++];
      if (c == '"') {
        if (pos_ < bytes_.size() && bytes_[pos_] == '"') {
          ++pos_;
        } else {
          break;
        }
      }
      // Tested before the byte is added, so exactly kMaxItemLength bytes are accepted; a doubled
      // quote counts as one.
      if (text.size() == kMaxItemLength) throw too_long();
      text.push_back(c);
    }
    skip_to_separator();
  } else {
    while (pos_ < bytes_.size() && !is_separator(bytes_[pos_])) {
      // Counts raw bytes, including trailing blanks that are trimmed only afterwards.
      if (pos_ - start == kMaxItemLength) throw too_long();
      ++pos_;
    }
    text = std::string(trim_blanks(bytes_.substr(start, pos_ - start)));
  }
  consume_separator();
  return text;
}

std::string ItemReader::read_string() {
  bool quoted = false;
  return read_item(quoted);
}

int64_t ItemReader::read_integer(int64_t low, int64_t high, const char* type) {
  bool quoted = false;
  // Saved before read_item moves pos_, so a message names the byte after the previous separator,
  // ahead of any skipped blanks. By the time a mismatch or overflow is thrown, the item and its
  // separator are consumed.
  const size_t offset = pos_;
  const std::string item = read_item(quoted);
  // A quoted item keeps its inner blanks, so " 12 " in quotes needs this trim to read as 12.
  const std::string_view text = trim_blanks(item);
  if (text.empty()) return 0;
  int64_t value = 0;
  if (!parse_decimal(text, value)) type_mismatch(text, type, offset);
  if (value < low || value > high) overflow(text, type, offset);
  return value;
}

int16_t ItemReader::read_int16() {
  return static_cast<int16_t>(read_integer(std::numeric_limits<int16_t>::min(),
                                           std::numeric_limits<int16_t>::max(), "an integer"));
}

int32_t ItemReader::read_int32() {
  return static_cast<int32_t>(read_integer(std::numeric_limits<int32_t>::min(),
                                           std::numeric_limits<int32_t>::max(), "a long integer"));
}

float ItemReader::read_single() {
  bool quoted = false;
  const size_t offset = pos_;
  const std::string item = read_item(quoted);
  std::string_view text = trim_blanks(item);
  if (text.empty()) return 0.0F;
  // from_chars alone would accept "inf" and "nan" and would stop quietly after the 1 of "1E"; this
  // check turns them all away first.
  if (!is_real_text(text)) type_mismatch(text, "a single", offset);
  // from_chars takes neither a leading "+" nor BASIC's "D" exponent.
  std::string normal(text.front() == '+' ? text.substr(1) : text);
  // After the check above, a D can only be the exponent mark: "1.5D3" becomes "1.5E3".
  for (char& c : normal) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  float value = 0.0F;
  const auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too small to hold reads as zero; too large is an overflow.
    double wide = 0.0;
    std::from_chars(normal.data(), normal.data() + normal.size(), wide);
    if (std::fabs(wide) < 1.0) return 0.0F;
    overflow(text, "a single", offset);
  }
  if (ec != std::errc{} || end != normal.data() + normal.size()) {
    type_mismatch(text, "a single", offset);
  }
  return value;
}

bool ItemReader::at_end() const {
  // Skips on a copy of the cursor, over the same bytes read_item skips. A remaining comma makes
  // this false, since it still yields an empty item.
  size_t p = pos_;
  while (p < bytes_.size() && (is_blank(bytes_[p]) || is_line_end(bytes_[p])))
    ++p;
  return p >= bytes_.size();
}

void ItemWriter::separate() {
  // The comma goes before an item, not after it, so a line never ends in one.
  if (line_started_) text_ += ',';
  line_started_ = true;
}

void ItemWriter::write_string(std::string_view text) {
  separate();
  text_ += '"';
  for (const char c : text) {
    if (c == '"') text_ += '"';
    text_ += c;
  }
  text_ += '"';
}

void ItemWriter::write_int(int64_t value) {
  separate();
  text_ += std::to_string(value);
}

void ItemWriter::write_single(float value) {
  separate();
  text_ += format_single(value);
}

void ItemWriter::end_line() {
  text_ += "\r\n";
  line_started_ = false;
}

std::string format_single(float value) {
  // Catches negative zero too, which would otherwise come out as "-0".
  if (!std::isfinite(value) || value == 0.0F) return "0";
  char buffer[64];
  // Without a format argument, to_chars picks the shorter of fixed and exponent notation, so
  // 100000 ends up as "1E+05", which read_single accepts and read_int32 does not.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc{}) return "0";
  std::string text(buffer, end);
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  // Matches only at the very start, so "10.5" is left alone; for "-0.25" the zero at index 1 goes,
  // giving "-.25".
  if (text.rfind("0.", 0) == 0) {
    text.erase(0, 1);
  } else if (text.rfind("-0.", 0) == 0) {
    text.erase(1, 1);
  }
  return text;
}

}  // namespace tw::store
