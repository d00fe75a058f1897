#pragma once
// The console's second bindings for its function keys. Desktop terminals often keep F1 (help)
// and F10 (the menu bar) for themselves, so each function key can also be typed as Esc followed
// by a key of the number row: Esc 1 to Esc 9 are F1 to F9, Esc 0 is F10, and Esc = is F12, the
// Scroll Lock toggle. (Alt with the same key does the same in terminals that send Alt as Esc.)
//
// The decoder sits between the terminal's keys and the keyboard buffer. An Esc is held back for
// a moment to see whether a chord follows: Esc and any other key give both keys, Esc Esc gives
// one Esc at once, and an Esc alone is let through when the moment has passed.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/keyboard.h"

namespace tw::platform {

// How long an Esc waits for the second key of its chord.
inline constexpr int64_t kChordWaitMs = 1000;

// The second binding of each console key, as the host line and the README show it.
inline constexpr std::string_view kSecondBindingF1 = "Esc 1";
inline constexpr std::string_view kSecondBindingF5 = "Esc 5";
inline constexpr std::string_view kSecondBindingF10 = "Esc 0";
inline constexpr std::string_view kSecondBindingF12 = "Esc =";

class ConsoleChords {
 public:
  // One key from the terminal in the INKEY$ form (F12 as extended_key(scan::kF12)), at a
  // monotonic time; what it means goes into the buffer.
  void take(const std::string& key, int64_t now_ms, KeyBuffer& out);
  // Lets a held Esc through once its moment has passed.
  void expire(int64_t now_ms, KeyBuffer& out);
  // When a held Esc is due, or -1 when none is held.
  [[nodiscard]] int64_t due_ms() const { return esc_since_ < 0 ? -1 : esc_since_ + kChordWaitMs; }

 private:
  static void deliver(const std::string& key, KeyBuffer& out);
  int64_t esc_since_ = -1;  // when the held Esc came; -1: none held
};

}  // namespace tw::platform
