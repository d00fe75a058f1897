#pragma once
// The PC keyboard as INKEY$ reads it: nothing, one character, or the two characters NUL + scan
// code for an extended key; and the BIOS Scroll Lock flag, which the sysop toggles with one
// console key (F12) to say whether he is available for chat.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace tw::platform {

// Scan codes of the extended keys the board reads.
namespace scan {
inline constexpr uint8_t kF1 = 59;
inline constexpr uint8_t kF2 = 60;
inline constexpr uint8_t kF3 = 61;
inline constexpr uint8_t kF4 = 62;
inline constexpr uint8_t kF5 = 63;
inline constexpr uint8_t kF6 = 64;
inline constexpr uint8_t kF7 = 65;
inline constexpr uint8_t kF8 = 66;
inline constexpr uint8_t kF9 = 67;
inline constexpr uint8_t kF10 = 68;
inline constexpr uint8_t kF11 = 133;  // the enhanced keyboard's F11 and F12
inline constexpr uint8_t kF12 = 134;
inline constexpr uint8_t kHome = 71;
inline constexpr uint8_t kUp = 72;
inline constexpr uint8_t kPgUp = 73;
inline constexpr uint8_t kLeft = 75;
inline constexpr uint8_t kRight = 77;
inline constexpr uint8_t kEnd = 79;
inline constexpr uint8_t kDown = 80;
inline constexpr uint8_t kPgDn = 81;
inline constexpr uint8_t kIns = 82;
inline constexpr uint8_t kDel = 83;
}  // namespace scan

// The key that toggles the virtual Scroll Lock, as shown to the sysop.
inline constexpr std::string_view kScrollLockKeyName = "F12";

// An extended key as INKEY$ returns it.
[[nodiscard]] inline std::string extended_key(uint8_t scan_code) {
  return std::string{'\0', static_cast<char>(scan_code)};
}

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // INKEY$: the next key from the keyboard buffer, or "" when none is waiting. Never blocks.
  [[nodiscard]] virtual std::string inkey() = 0;
  // BIOS keyboard flags at 0040:0017h, bit 10h.
  [[nodiscard]] virtual bool scroll_lock() const = 0;
};

// The keyboard buffer: keys decoded by a console (or typed by a test) wait here for INKEY$.
class KeyBuffer : public Keyboard {
 public:
  [[nodiscard]] std::string inkey() override;
  [[nodiscard]] bool scroll_lock() const override { return scroll_lock_; }

  void push(std::string key) { keys_.push_back(std::move(key)); }
  // Each byte is one key; "\0" followed by a byte is one extended key.
  void type(std::string_view keys);
  void toggle_scroll_lock() { scroll_lock_ = !scroll_lock_; }
  void set_scroll_lock(bool on) { scroll_lock_ = on; }
  [[nodiscard]] bool empty() const { return keys_.empty(); }
  [[nodiscard]] size_t size() const { return keys_.size(); }
  void clear() { keys_.clear(); }

 private:
  std::deque<std::string> keys_;
  bool scroll_lock_ = false;
};

}  // namespace tw::platform
