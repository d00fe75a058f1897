#pragma once
// CallState: the per-call variables every part of the board shares, the one way to end a call,
// and the chat/page states.

#include <cstdint>
#include <optional>
#include <string>

namespace tw::board {

// Why a call ends. The end of call acts on the reason: it logs "Kicked off by sysop!" and
// "Drop carrier!", and shows the LOGOFF screen only when the caller left or was turned away.
enum class CallEnd : uint8_t {
  kNone,          // the call goes on
  kLoggedOff,     // the caller left: O at a menu, OFF or BYE at a prompt
  kTurnedAway,    // the board refused the caller: a failed or refused logon, closed or refused
                  // registration, a speed below the minimum, an unvalidated caller
  kKickedOff,     // the sysop threw the caller off
  kCarrierLost,   // the carrier went, or the line stopped taking what the board sends
  kInactivity,    // no key for three minutes
  kTimeExpired,   // no time left today
  kTooManyCalls,  // the day's calls were used up
  kSysopPasswordAbuse,  // too many wrong sysop passwords
  kQuickLogoff,         // the slash command: gone without the logoff screen
  kPagedTooOften,       // a fifth page of the sysop in a row
  kAutoLogoff,          // the caller asked to be logged off once a batch download was done
  kRuntimeError,        // a run-time error ended the call
  kLeftForDoor,  // the call left for a door or the sysop's DOS drop: this run ends without the
                 // end of call, and the next one resumes the call (see board/departure.h)
};

// The sysop's hot-key menu, which runs inside whatever input the caller was at.
enum class HotKeyMenu : uint8_t {
  kClosed,
  kOpen,
  kUserEditor,  // the menu's user editor is open
};

struct CallState {
  // The speed a remote caller connected at; none on a local logon (nothing goes to the modem,
  // no key is read from it, no carrier is watched). While the sysop has detached the caller the
  // speed is put aside in detached_caller_speed and the call behaves as a local logon.
  std::optional<int16_t> remote_speed;
  std::optional<int16_t> detached_caller_speed;
  int32_t port_rate = 0;
  bool rate_locked = false;  // port speed above 2400
  // The terminal type the caller's client named ("xterm-256color", "syncterm"); "" for a local
  // call and when the line knows none.
  std::string terminal_type;
  uint16_t uart_base = 0;  // 3F8h, 2F8h, 3E8h, 2E8h; 0 when no port is selected
  int16_t text_rows = 24;  // 24, 42 or 49
  // The caller's pages of the sysop in a row: counted up from 1 while the sysop is there (a page
  // is pending), down from -1 while he is away; 0 for none. Opening the hot-key menu answers them.
  int16_t pages = 0;
  HotKeyMenu hot_key_menu = HotKeyMenu::kClosed;
  int16_t account_number = 0;  // 0: nobody logged on
  std::string user_name;       // ProperCase
  int32_t logon_time = 0;      // whole seconds since midnight
  std::string logon_stamp;
  int16_t bonus_seconds = 0;
  int32_t message_mark = 0;
  int32_t file_mark = 0;
  int16_t index_rebuild_due = 0;
  int16_t commands_shown = 0;  // the wait screen's list is shown; at logoff the seconds on line
  int16_t sysop_password_failures = 0;  // wrong sysop passwords typed in this call
  // The current user record was read only so that the sysop sees who is logging on (Scroll
  // Lock at the logon prompt): nobody has logged on with it.
  bool peek_record = false;

  [[nodiscard]] bool remote() const { return remote_speed.has_value(); }
  [[nodiscard]] bool detached() const { return detached_caller_speed.has_value(); }

  // The call-ending state. Every input returns the abort code while it is set and every loop
  // unwinds to the end of call, which acts on the reason.
  [[nodiscard]] bool ending() const { return end_reason_ != CallEnd::kNone; }
  [[nodiscard]] CallEnd end_reason() const { return end_reason_; }
  // Ends the call for a reason; the latest reason stands (the run-time error handler has the
  // last word on a call that was already ending).
  void end_call(CallEnd reason) { end_reason_ = reason; }
  // Takes the ending back: the wait screen after a sysop's prompt there timed out, and the end
  // of call before it shows the logoff screen.
  void carry_on() { end_reason_ = CallEnd::kNone; }

  // A pending page from the caller, and the sysop's hot-key menu being open.
  [[nodiscard]] bool page_pending() const { return pages > 0; }
  [[nodiscard]] bool hot_key_menu_open() const { return hot_key_menu != HotKeyMenu::kClosed; }

 private:
  CallEnd end_reason_ = CallEnd::kNone;
};

// Where a speed is written as a number (UNLOAD.@SC, the user record's last speed, a protocol's
// command line) a local logon, or no caller detached, is 0: the two ways between that number
// and the call's speed.
[[nodiscard]] constexpr int16_t speed_as_number(std::optional<int16_t> speed) {
  return speed.value_or(0);
}
[[nodiscard]] constexpr std::optional<int16_t> speed_from_number(int16_t number) {
  if (number == 0) return std::nullopt;
  return number;
}

}  // namespace tw::board
