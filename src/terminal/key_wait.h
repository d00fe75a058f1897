#pragma once
// The wait for one key that get_key and get_line share: the local keyboard first, then the
// serial receive ring; carrier loss, the inactivity bell at 90 seconds and the time-out after
// 180; the page tone on entry; the sysop's function keys F1, F5 and F10; and the colour choice
// both routines offer.

#include <cstdint>
#include <string>

namespace tw::board {
struct Board;
}

namespace tw::terminal {

// Seconds without a key before the bell, and before the call is ended.
inline constexpr int kInactivityBellSeconds = 90;
inline constexpr int kInactivityLimitSeconds = 180;

// The entry of either input routine: sounds the rising page tone while a page is pending (tone is
// the routine's own frequency). False when the call is ending and the routine must return the
// abort code at once.
[[nodiscard]] bool enter_input(board::Board& board, int& tone);

// One key: either a local key (one byte, or NUL + scan code) or one received byte.
struct Key {
  std::string local;
  std::string remote;
  bool abort = false;  // carrier lost or inactivity: the call is ending

  [[nodiscard]] bool is_local() const { return !local.empty(); }
  [[nodiscard]] bool extended() const { return local.size() == 2 && local[0] == '\0'; }
  [[nodiscard]] uint8_t scan_code() const { return static_cast<uint8_t>(local[1]); }
  [[nodiscard]] const std::string& text() const { return is_local() ? local : remote; }
};

// The inactivity clock of one wait: where it started and whether the bell has rung.
class KeyWait {
 public:
  explicit KeyWait(board::Board& board);
  // Blocks until a key arrives, the carrier goes or the caller has been idle too long.
  [[nodiscard]] Key next();
  // The caller's idle time counts from now again (after the sysop held the call).
  void restart();

 private:
  board::Board& board_;
  int32_t start_;  // whole seconds since midnight
  bool warned_ = false;
};

// A key from the sysop's keyboard alone (the hot-key menu's choices): one byte or NUL + scan
// code. Nothing else ends the wait: the line is not looked at, so a caller who hangs up while
// the sysop is in the menu is noticed only once the menu is left (what the caller types
// meanwhile stays in the receive ring), and no inactivity limit runs: the sysop may think as
// long as he likes.
[[nodiscard]] std::string local_key(board::Board& board);

// Throws away what was typed ahead of a step that has ended, such as the rest of a paste after
// an editor saved, so that it is not taken as answers or menu keys: the sysop's keys and the
// caller's bytes are dropped until none has come for quiet_ms, and for most_ms at the most. It
// returns at once when the carrier goes (the next input sees that) or the call is ending.
void discard_type_ahead(board::Board& board, int quiet_ms, int most_ms);

// F1, F5 and F10 (and other extended keys, which do nothing). True when the key ends the
// current input with the abort code.
[[nodiscard]] bool sysop_function_key(board::Board& board, uint8_t scan_code);

// The sysop's function keys at a prompt (get_key, get_line, the colour choice). F1 holds the
// caller in the hot-key menu; when the sysop resumes the call, the line the caller was at is put
// back on the screen as it stood and the input goes on with the caller's idle time counted
// afresh, so the interrupted prompt is asked again rather than given up. True when the input
// must end with the abort code: F10, F1 inside the menu (it ends the menu's chat), or a call
// that ended while the caller was on hold.
[[nodiscard]] bool function_key_ends_input(board::Board& board, uint8_t scan_code, KeyWait& wait);
// Whether an extended key's scan code is F1, F5 or F10.
[[nodiscard]] bool is_sysop_function_key(uint8_t scan_code);

// The colour choice (get_key's kColour, shared by get_line's colour-code entry): one key, with
// the entry and page tone of get_key; a digit 0-9 is echoed as its colour code and itself (so it
// shows in its own colour) and returned, any other key gives colour 0. The abort code when the
// call is ending or the sysop's F1 or F10 ended the input.
[[nodiscard]] std::string colour_choice(board::Board& board);

}  // namespace tw::terminal
