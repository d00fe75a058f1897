#pragma once
// The caller's terminal as the door has it: its standard input and output, the line the board
// lends a door (a raw terminal; on a local call the sysop's console, put in raw mode here).
// Board texts with colour codes go out as ANSI to a caller who has it, without the codes to one
// who has not. Every read waits in poll() until a key comes, the caller's time is up, the caller
// has been idle too long, or the line is gone.

#include <termios.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tw::qwk {

class CallerLine {
 public:
  // time_up_ms: the monotonic time (door_programs.h) at which the caller's time is over.
  CallerLine(bool ansi, int64_t time_up_ms);
  ~CallerLine();
  CallerLine(const CallerLine&) = delete;
  CallerLine& operator=(const CallerLine&) = delete;

  enum class Stop { kNone, kGone, kTimeUp, kIdle };

  // A text with colour codes; false once the caller has gone.
  bool write(std::string_view text);
  bool line(std::string_view text = {}) { return write(std::string(text) + "\r\n"); }
  // One key (a letter in upper case), or nullopt with stop() saying why.
  std::optional<char> key();
  // One of `answers` (Enter gives on_enter), echoed with a line end.
  std::optional<char> answer(std::string_view answers, char on_enter);

  [[nodiscard]] Stop stop() const { return stop_; }
  [[nodiscard]] bool stopped() const { return stop_ != Stop::kNone; }
  [[nodiscard]] int64_t time_up_ms() const { return time_up_ms_; }
  [[nodiscard]] bool ansi() const { return ansi_; }

 private:
  bool ansi_;
  int64_t time_up_ms_;
  Stop stop_ = Stop::kNone;
  termios saved_{};
  bool restore_ = false;
};

}  // namespace tw::qwk
