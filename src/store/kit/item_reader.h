#pragma once
// The sequential item format of the board's text files (CONFIG.@SC, BBSDATA.@SC, UNLOAD.@SC).
//
// Reading: items are separated by a comma or a line end (CR LF, a bare CR or a bare LF). Blanks,
// CRs and LFs before an item are skipped, so a comma at the end of a line and empty lines do not
// make items of their own; two commas in a row hold an empty item. A string may be quoted: the
// quotes are removed, commas and line ends inside stay part of it, and a doubled quote ("") inside
// stands for one quote; whatever follows the closing quote up to the separator is skipped. An
// unquoted string runs to the next comma or line end with the blanks around it removed. A number
// is written in decimal with an optional sign and may have blanks around it; an empty number item
// reads as 0. No item may be longer than 32767 bytes, so a file of one huge line is refused
// instead of being held in memory.
//
// Writing puts strings in quotes (a quote inside doubled), numbers in plain decimal and singles in
// their shortest form; items on a line are separated by commas and lines end in CR LF.

#include <cstdint>
#include <string>
#include <string_view>

namespace tw::store {

class ItemReader {
 public:
  static constexpr size_t kMaxItemLength = 32767;

  // What ended the item read last.
  enum class Separator { kNone, kComma, kLineEnd, kEndOfData };

  explicit ItemReader(std::string_view bytes) : bytes_(bytes) {}

  // Each throws platform::RuntimeError: input past end of file (62) when no item is left,
  // type mismatch (13) for text where a number belongs, overflow (6) for a number out of the
  // type's range, out of string space (14) for an item longer than kMaxItemLength.
  [[nodiscard]] std::string read_string();
  [[nodiscard]] int16_t read_int16();
  [[nodiscard]] int32_t read_int32();
  [[nodiscard]] float read_single();

  // True when nothing but blanks and line ends is left.
  [[nodiscard]] bool at_end() const;
  // Byte offset of the next unread byte: just past the separator of the item read last.
  [[nodiscard]] size_t position() const { return pos_; }
  [[nodiscard]] Separator last_separator() const { return last_separator_; }

 private:
  // The next item's text; quoted is set when it was in quotes.
  std::string read_item(bool& quoted);
  [[nodiscard]] int64_t read_integer(int64_t low, int64_t high, const char* type);
  void skip_to_separator();
  void consume_separator();

  std::string_view bytes_;
  size_t pos_ = 0;
  Separator last_separator_ = Separator::kNone;
};

class ItemWriter {
 public:
  void write_string(std::string_view text);  // quoted
  void write_int(int64_t value);
  void write_single(float value);  // shortest form: ".5", "1.25", "3", "-.25"
  void end_line();                 // CR LF
  [[nodiscard]] const std::string& text() const { return text_; }

 private:
  void separate();
  std::string text_;
  bool line_started_ = false;
};

// A single in its shortest decimal form that reads back as the same value, without a zero before
// the point (".5", "-.25", "3", "1E+20"); values that are not finite are written as 0.
[[nodiscard]] std::string format_single(float value);

}  // namespace tw::store
