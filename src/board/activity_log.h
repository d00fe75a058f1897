#pragma once
// ActivityLog: the 3584-character record of a call's menu keys and events, ending in the end
// marker (character 16). It becomes the call's entry in the caller log.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tw::board {

class ActivityLog {
 public:
  static constexpr size_t kSize = 3584;
  static constexpr char kEndMarker = 16;

  ActivityLog() { reset(); }
  // The end marker in position 1 followed by blanks.
  void reset();

  // ActivityLogAppend: one entry, with its comma, before the end marker (see the .cpp for the
  // rules: a full log drops entries, blank single keys are not logged, a CR keeps lines short,
  // and an entry that would run past the end is cut so the end marker stays).
  void append(std::string_view entry);
  // Replaces the whole content with text + end marker (the connect message at the head).
  void set(std::string_view text_with_marker);

  // 1-based position of the end marker.
  [[nodiscard]] size_t end_position() const;
  // The text before the end marker.
  [[nodiscard]] std::string text() const;
  // The text up to the character two before the end marker: the last comma is left out.
  [[nodiscard]] std::string activity_text() const;
  // The bytes from position 1 up to and including the end marker (UNLOAD.@SC carries these).
  [[nodiscard]] std::string through_marker() const;
  [[nodiscard]] bool contains(std::string_view text) const;
  [[nodiscard]] const std::array<char, kSize>& bytes() const { return bytes_; }

 private:
  std::array<char, kSize> bytes_{};
};

}  // namespace tw::board
