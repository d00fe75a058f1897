#pragma once
// "CONS:": the DOS console device with its ANSI driver. Bytes written to it are interpreted as
// text and ANSI escape sequences and drawn into the screen: cursor moves and positioning, save and
// restore, erase in display and line, SGR colours (bright and blink as the PC shows them). It
// scrolls the whole screen, knows nothing of the BASIC text window, ignores keyboard re-mapping
// and every sequence it does not know, and never writes outside the screen.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/screen.h"

namespace tw::platform {

class AnsiConsole {
 public:
  explicit AnsiConsole(Screen& screen) : screen_(screen) {}
  void write(std::string_view bytes);
  void write_byte(uint8_t byte);

 private:
  enum class State : uint8_t { kText, kEscape, kCsi };
  // A CSI sequence holds at most this many parameters, each at most kMaxParam; more digits or
  // parameters than that are dropped, so no sequence can grow the parser's memory.
  // A quoted string (as keyboard re-mapping writes them) is skipped; one that runs on past
  // kMaxQuoted bytes ends the sequence, so a stray quote cannot hide the rest of a file.
  static constexpr int kMaxParams = 16;
  static constexpr int kMaxParam = 9999;
  static constexpr int kMaxQuoted = 256;

  void text(uint8_t byte);
  void escape(uint8_t byte);
  void csi_byte(uint8_t byte);
  void csi(uint8_t final_byte);
  void sgr();
  void line_feed();
  void erase_display(int mode);
  void erase_line(int mode);
  [[nodiscard]] int param(int index, int fallback) const;
  // Takes the colour state from the screen's attribute when someone else has set it since.
  void adopt_screen_attribute();
  [[nodiscard]] uint8_t attribute() const;

  Screen& screen_;
  State state_ = State::kText;
  // The CSI sequence being read.
  int params_[kMaxParams] = {};
  int param_count_ = 0;        // parameters begun (a digit or a ';' seen)
  bool private_ = false;       // a '?', '<', '=' or '>' parameter byte: a private mode
  bool intermediate_ = false;  // an intermediate byte: a sequence this driver does not know
  bool quoted_ = false;        // inside a quoted string
  int quoted_length_ = 0;      // bytes of the quoted strings so far
  bool escape_intermediate_ = false;
  int saved_row_ = 1;
  int saved_col_ = 1;
  // The colour state SGR works on; applied to the screen as its current attribute.
  int fg_ = 7;  // ANSI order is mapped away: these are PC colours 0-7
  int bg_ = 0;
  bool bold_ = false;
  bool blink_ = false;
  bool reverse_ = false;
  bool concealed_ = false;
  int last_attribute_ = -1;  // what SGR last set, to notice changes made by others
};

}  // namespace tw::platform
