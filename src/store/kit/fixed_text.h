#pragma once
// A fixed-width text field of a record: exactly N bytes, padded with blanks on the right.
// Assigning a longer text cuts it; trimmed() is the field as the board uses it (trailing blanks
// removed).

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tw::store {

template <size_t N>
class FixedText {
 public:
  static constexpr size_t kWidth = N;

  FixedText() { bytes_.fill(' '); }
  FixedText(std::string_view text) { assign(text); }  // NOLINT: implicit on purpose
  FixedText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }

  void assign(std::string_view text) {
    bytes_.fill(' ');
    std::copy_n(text.begin(), std::min(text.size(), N), bytes_.begin());
  }
  // The raw bytes as stored, e.g. from a record.
  void assign_raw(const char* bytes) { std::copy_n(bytes, N, bytes_.begin()); }

  [[nodiscard]] std::string str() const { return std::string(bytes_.data(), N); }
  [[nodiscard]] std::string_view view() const { return std::string_view(bytes_.data(), N); }
  [[nodiscard]] std::string trimmed() const {
    size_t end = N;
    while (end > 0 && bytes_[end - 1] == ' ')
      --end;
    return std::string(bytes_.data(), end);
  }
  [[nodiscard]] bool blank() const { return trimmed().empty(); }
  [[nodiscard]] const char* data() const { return bytes_.data(); }
  [[nodiscard]] char& operator[](size_t i) { return bytes_[i]; }
  [[nodiscard]] char operator[](size_t i) const { return bytes_[i]; }

  bool operator==(const FixedText&) const = default;

 private:
  std::array<char, N> bytes_;
};

// Trailing blanks removed, as the board reads a field for use.
[[nodiscard]] inline std::string rtrim(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ')
    --end;
  return std::string(text.substr(0, end));
}

}  // namespace tw::store
