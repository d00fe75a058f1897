#pragma once
// "CONS:": the DOS console device with its ANSI driver. Bytes written to it are interpreted as
// text and ANSI escape sequences and drawn into the screen: cursor moves and positioning, save and
// restore, erase in display and line, SGR colours (bright and blink as the PC shows them). It
// scrolls the whole screen, knows nothing of the BASIC text window, ignores keyboard re-mapping
// and every sequence it does not know, and never writes outside the screen.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen.h"

namespace tw::platform {

class AnsiConsole {
 public:
  explicit AnsiConsole(Screen& screen) : screen_(screen) {}
  void write(std::string_view bytes);
  void write_byte(uint8_t byte);

 private:
  Screen& screen_;
  // Parser state lives here (escape, CSI parameters, the saved cursor).
  enum class State : uint8_t { kText, kEscape, kCsi };
  State state_ = State::kText;
  std::string params_;
  int saved_row_ = 1;
  int saved_col_ = 1;
  bool bold_ = false;
  bool blink_ = false;
  bool reverse_ = false;
  int fg_ = 7;
  int bg_ = 0;
  void csi(uint8_t final_byte);
  void apply_sgr();
  void text(uint8_t byte);
};

}  // namespace tw::platform
