/*
 * Keeps a call's log in one fixed character array, with the end marker inside it as the only
 * record of its length. Appending and the text queries scan for the first marker and work from its
 * 1-based position p, so the marker sits at index p - 1. Whatever writes text puts a new marker
 * behind it.
 */
#include "board/activity_log.h"

#include <algorithm>

namespace tw::board {

void ActivityLog::reset() {
  bytes_.fill(' ');
  bytes_[0] = kEndMarker;
}

size_t ActivityLog::end_position() const {
  const auto it = std::find(bytes_.begin(), bytes_.end(), kEndMarker);
  // Every change keeps a marker; a log without one counts as full.
  if (it == bytes_.end()) return kSize;
  return static_cast<size_t>(it - bytes_.begin()) + 1;
}

void ActivityLog::append(std::string_view entry) {
  size_t p = end_position();
  if (p >= kFullAt) return;
  if (entry.empty() || (entry.size() == 1 && static_cast<unsigned char>(entry[0]) <= 32)) return;
  if (p > 75 && entry[0] != '\r' && entry[0] != '\n') {
    // Positions p - 75 .. p - 1 are indices p - 76 .. p - 2.
    const auto from = bytes_.begin() + static_cast<std::ptrdiff_t>(p - 76);
    const auto to = bytes_.begin() + static_cast<std::ptrdiff_t>(p - 1);
    if (std::find(from, to, '\r') == to) {
      // The CR overwrites the old marker, so p moves on by one and the copy below supplies the new
      // marker.
      bytes_[p - 1] = '\r';
      ++p;
    }
  }
  // Positions p .. kSize - 2 take the entry, kSize - 1 the comma and kSize the marker.
  const size_t room = kSize - 1 - p;
  // With p = 3550 the room is 33: a 50-byte entry loses 17 bytes, and its comma and marker take
  // positions 3583 and 3584.
  std::string text(entry.substr(0, std::min(entry.size(), room)));
  if (text.size() < entry.size() && !text.empty() && text.back() == 3) text.back() = ' ';
  text += ',';
  text += kEndMarker;
  std::copy(text.begin(), text.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(p - 1));
}

void ActivityLog::set(std::string_view text_with_marker) {
  // Blanks what a longer old text would leave behind the new marker, so the argument must not view
  // this log's own bytes.
  reset();
  std::string_view text = text_with_marker.substr(0, text_with_marker.find(kEndMarker));
  text = text.substr(0, std::min(text.size(), kSize - 1));
  std::copy(text.begin(), text.end(), bytes_.begin());
  bytes_[text.size()] = kEndMarker;
}

std::string ActivityLog::text() const {
  return std::string(bytes_.data(), end_position() - 1);
}

std::string ActivityLog::activity_text() const {
  const size_t p = end_position();
  // In an empty log p is 1 and p - 2 would wrap round.
  return std::string(bytes_.data(), p >= 2 ? p - 2 : 0);
}

std::string ActivityLog::through_marker() const {
  return std::string(bytes_.data(), end_position());
}

bool ActivityLog::contains(std::string_view text) const {
  return std::string_view(bytes_.data(), end_position() - 1).find(text) != std::string_view::npos;
}

}  // namespace tw::board
