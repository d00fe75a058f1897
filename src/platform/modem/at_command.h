#pragma once
// The modem's command line: a byte-at-a-time collector that finds AT command lines in what the
// terminal sends in command mode, and a parser that splits a line into its commands. Neither does
// any I/O, so both can be fed anything.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw::platform {

class AtLineCollector {
 public:
  enum class Event : uint8_t {
    kNone,    // nothing complete yet
    kLine,    // an AT command line ended; its text after "AT" is line()
    kRepeat,  // "A/": repeat the last command line
    kError,   // a line that is not an AT command, or one longer than kMaxLine
  };
  // The longest command line kept (after "AT"); longer lines are read to their end and refused.
  static constexpr size_t kMaxLine = 255;

  // One byte from the terminal; `end` is the line end (S3) and `erase` the backspace (S5).
  Event feed(uint8_t byte, uint8_t end, uint8_t erase);
  [[nodiscard]] const std::string& line() const { return line_; }
  void reset();

 private:
  enum class State : uint8_t { kIdle, kSawA, kCommand, kOther };
  State state_ = State::kIdle;
  std::string line_;
  bool overflow_ = false;
};

// One command of an AT line.
struct AtCommand {
  enum class Kind : uint8_t {
    kBasic,           // a letter with an optional number: E1, V0, H, Z, A, O, Q1, ...
    kDial,            // D and the rest of the line
    kSelectRegister,  // Sn
    kSetRegister,     // Sn=v, or =v on the selected register (reg -1)
    kQueryRegister,   // Sn?, or ? on the selected register (reg -1)
    kExtended,        // &C1, %E0, \N3, +FCLASS=0 and the like: accepted, not acted on
  };
  Kind kind = Kind::kBasic;
  char letter = 0;  // upper case (kBasic)
  int value = -1;   // the number, -1 when none was given
  int reg = -1;     // register number, -1 for the selected one
  bool operator==(const AtCommand&) const = default;
};

struct AtLine {
  std::vector<AtCommand> commands;
  bool error = false;  // the line holds something that is not a command
};

// Splits the text after "AT" into commands (letters in either case; blanks are ignored).
// Numbers are read up to five digits; larger ones count as 99999, which no command accepts.
[[nodiscard]] AtLine parse_at_line(std::string_view text);

}  // namespace tw::platform
