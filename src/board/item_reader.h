#pragma once
// The sequential item format of the board's text files (CONFIG.@SC, BBSDATA.@SC, UNLOAD.@SC):
// items separated by commas or line ends; a string may be quoted (commas inside stay part of
// it) or unquoted (it runs to the next comma or line end, surrounding blanks removed); numbers
// in decimal. Writing puts strings in quotes and numbers in plain decimal.

#include <cstdint>
#include <string>
#include <string_view>

namespace tw::board {

class ItemReader {
 public:
  explicit ItemReader(std::string_view bytes) : bytes_(bytes) {}

  // Each throws platform::RuntimeError: input past end of file (62) when no item is left,
  // type mismatch (13) for text where a number belongs, overflow (6) for a number too large.
  [[nodiscard]] std::string read_string();
  [[nodiscard]] int16_t read_int16();
  [[nodiscard]] int32_t read_int32();
  [[nodiscard]] float read_single();

  [[nodiscard]] bool at_end() const;
  // Byte offset of the next unread byte.
  [[nodiscard]] size_t position() const { return pos_; }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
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

// A single in its shortest decimal form, without a zero before the point.
[[nodiscard]] std::string format_single(float value);

}  // namespace tw::board
