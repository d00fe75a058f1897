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

  // The end marker at this position or beyond means the log is full.
  static constexpr size_t kFullAt = 3554;

  // ActivityLogAppend: writes entry + "," + end marker over the end marker, in this order of
  // rules (p is the 1-based position of the end marker):
  //  - p >= kFullAt: the log is full and nothing is appended;
  //  - an empty entry, or a single character whose code is 32 or below, is not appended;
  //  - when p > 75, the entry does not begin with CR (or LF) and no CR stands in positions
  //    p - 75 .. p - 1, a CR is written at p first, so that no line of the log grows past
  //    about 75 characters (an event entry brings its own CR);
  //  - an entry too long for the room left is cut to its first kSize - 1 - p bytes, so that its
  //    comma lands in position kSize - 1 and the end marker in position kSize, the last one; a
  //    byte 3 left at the end of the cut (half a colour code) becomes a blank. The log is then
  //    full.
  void append(std::string_view entry);
  // Replaces the content: the text (up to its first end marker, if it has one; at most
  // kSize - 1 bytes) from position 1, then the end marker, then blanks. The reload puts back
  // the bytes UNLOAD.@SC carried; the wait screen puts the connect text at the head.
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
