/*
 * Compiles the readable response source into the fixed-length records of the response file. Each
 * line passes the number check, decode_text, the trimming and the length check before its text
 * enters the map; a line that fails adds an error and is skipped, so one pass reports the faults
 * of many lines. build_response_file sees only the map, so the errors have to be looked at before
 * its result is used.
 */
#include "store/system/response_source.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/cp437.h"
#include "store/kit/text_case.h"
#include "store/system/response_text.h"

namespace tw::store {
namespace {

std::string hex_code_point(char32_t c) {
  // Sixteen bytes are enough: the prefix, at most eight hex digits and the closing zero.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

// Reads the next code point of UTF-8 text; false when the bytes there are not UTF-8.
bool next_code_point(std::string_view text, size_t& i, char32_t& c) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  // The caller must ensure i < text.size(). When the result is false, i and c are left as they
  // were.
  const unsigned char lead = byte(i);
  size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    c = lead;
    ++i;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    // The lead byte gives the length and the top bits; each later byte adds six. C3 A9 starts with
    // 3, and (3 << 6) | 0x29 is 0xE9.
    length = 2;
    value = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
    minimum = 0x10000;
  } else {
    return false;
  }
  // Checked before the later bytes are read, so a sequence cut off by the end of the text is not
  // read past it.
  if (i + length > text.size()) return false;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return false;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  // Refuses overlong forms (C0 80 would give 0, below the minimum of 0x80), surrogates and values
  // beyond Unicode.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  c = value;
  i += length;
  return true;
}

// The bytes a source text stands for, or an error.
bool decode_text(std::string_view text, std::string& out, std::string& error) {
  size_t i = 0;
  while (i < text.size()) {
    char32_t c = 0;
    if (!next_code_point(text, i, c)) {
      error = "the text is not valid UTF-8";
      return false;
    }
    if (c == '^') {
      if (i >= text.size()) {
        error = "a ^ ends the text (write ^^ for a caret)";
        return false;
      }
      // ^c and ^C give the same byte: 'C' is 67, less 64 for '@' is 3.
      const char next = ucase_char(text[i++]);
      if (next == '^') {
        out += '^';
      } else if (next >= '@' && next <= '_' && next != '^') {
        out += static_cast<char>(next - '@');
      } else {
        error = std::string("^") + next + " is not a control byte (write ^^ for a caret)";
        return false;
      }
    } else if (c < 0x20 || c == 0x7F) {
      error = "a raw control character " + hex_code_point(c) + " (write it as ^ and a letter)";
      return false;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const auto b = platform::unicode_to_cp437(c); b && *b >= 0x80) {
      // Only bytes from 0x80 up come this way; a character that maps to a lower byte is refused
      // below.
      out += static_cast<char>(*b);
    } else {
      error = hex_code_point(c) + " has no code page 437 byte";
      return false;
    }
  }
  return true;
}

std::string_view trim_left(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  return s;
}

}  // namespace

ResponseSource parse_response_source(std::string_view source) {
  ResponseSource result;
  // A UTF-8 byte order mark would otherwise stand before the first line's number and make that
  // line fail.
  if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
  int line_number = 0;
  while (!source.empty()) {
    const size_t end = source.find('\n');
    std::string_view line = source.substr(0, end);
    // A last line without a line feed is still handled: find gives npos, the line takes the rest,
    // and the emptied source ends the loop.
    source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
    // Counted before blank and comment lines are skipped, so the numbers in errors match an
    // editor's.
    ++line_number;
    // Must go before decoding, which refuses a raw carriage return.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string where = "line " + std::to_string(line_number) + ": ";
    line = trim_left(line);
    if (line.empty() || line.front() == '#') continue;

    size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
      ++digits;
    // At most five digits keeps stoi within int; the range check below then refuses 10000 to
    // 99999.
    if (digits == 0 || digits > 5 || (digits < line.size() && line[digits] != ' ')) {
      result.errors.push_back(where + "expected a response number, a blank and the text");
      continue;
    }
    const int number = std::stoi(std::string(line.substr(0, digits)));
    const std::string what = where + "response " + std::to_string(number) + ": ";
    if (number < 1 || number > kHighestResponse) {
      result.errors.push_back(what + "numbers run from 1 to " + std::to_string(kHighestResponse));
      continue;
    }
    std::string text;
    std::string error;
    // The min serves a number alone on its line, where digits + 1 would lie past the end and
    // substr would throw. Just one blank is dropped, so further blanks belong to the text.
    if (!decode_text(line.substr(std::min(line.size(), digits + 1)), text, error)) {
      result.errors.push_back(what + error);
      continue;
    }
    while (!text.empty() && text.back() == ' ')
      text.pop_back();
    // Measured after decoding, so ^C counts as one byte and an accented letter as one.
    if (text.size() > static_cast<size_t>(kResponseRecordLength)) {
      result.errors.push_back(what + "the text is " + std::to_string(text.size()) +
                              " bytes long; a record holds " +
                              std::to_string(kResponseRecordLength));
      continue;
    }
    // emplace keeps the text given first; the repeat is only reported.
    if (!result.texts.emplace(number, std::move(text)).second) {
      result.errors.push_back(what + "the number is given twice");
    }
  }
  return result;
}

std::string build_response_file(const std::map<int, std::string>& texts) {
  const int highest = texts.empty() ? 0 : texts.rbegin()->first;
  // Rounded up to whole records: (30000 + 98) / 99 is 304, and 304 records are 30096 bytes, while
  // 303 would fall three short.
  const int minimum = (kResponseFileMinimum + kResponseRecordLength - 1) / kResponseRecordLength;
  // Numbers without a text keep a default record. Keys must be 1 or more, as record n sits at
  // index n - 1.
  std::vector<ResponseRecord> records(static_cast<size_t>(std::max(highest, minimum)));
  for (const auto& [number, text] : texts)
    records[static_cast<size_t>(number - 1)].text = text;
  return encode_records(records);
}

}  // namespace tw::store
