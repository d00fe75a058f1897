/*
 * Gathers the bytes sent to a modem into AT command lines and splits such a line into commands.
 * AtLineCollector::feed() takes one byte at a time and returns an event when that byte completes
 * something; the text after "AT" then stays in line_ until the next "AT" or reset().
 * parse_at_line() keeps no state between calls and reads its text through Reader, which hides
 * blanks and letter case.
 */
#include "platform/modem/at_command.h"

#include <cctype>

namespace tw::platform {

void AtLineCollector::reset() {
  state_ = State::kIdle;
  line_.clear();
  overflow_ = false;
}

AtLineCollector::Event AtLineCollector::feed(uint8_t byte, uint8_t end, uint8_t erase) {
  const char upper = static_cast<char>(std::toupper(byte));
  switch (state_) {
    case State::kIdle:
      // Blanks and control bytes between lines are nothing; anything else starts a line.
      if (byte <= ' ' || byte == 0x7F) return Event::kNone;
      state_ = upper == 'A' ? State::kSawA : State::kOther;
      return Event::kNone;
    case State::kSawA:
      if (byte == end) {
        state_ = State::kIdle;
        return Event::kError;
      }
      if (byte == erase) {
        state_ = State::kIdle;
      } else if (upper == 'T') {
        state_ = State::kCommand;
        line_.clear();
        overflow_ = false;
      } else if (byte == '/') {
        state_ = State::kIdle;
        // line_ is left alone, so the text of the last command line is still there to be run
        // again.
        return Event::kRepeat;
      } else {
        state_ = State::kOther;
      }
      return Event::kNone;
    case State::kCommand:
      if (byte == end) {
        state_ = State::kIdle;
        if (overflow_) {
          line_.clear();
          return Event::kError;
        }
        return Event::kLine;
      }
      if (byte == erase) {
        // The number of dropped bytes is not kept, so erasing cannot bring the line back; it ends
        // in kError.
        if (overflow_) return Event::kNone;
        if (line_.empty()) {
          // The erase takes back the T of "AT", so a new T or a slash may follow.
          state_ = State::kSawA;
        } else {
          line_.pop_back();
        }
        return Event::kNone;
      }
      if (byte < ' ' || byte == 0x7F) return Event::kNone;  // other control bytes are ignored
      if (line_.size() >= kMaxLine) {
        overflow_ = true;
      } else {
        line_.push_back(static_cast<char>(byte));
      }
      return Event::kNone;
    case State::kOther:
      if (byte == end) {
        state_ = State::kIdle;
        return Event::kError;
      }
      return Event::kNone;
  }
  return Event::kNone;
}

namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  void skip_blanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ')
      ++pos_;
  }
  [[nodiscard]] bool done() {
    skip_blanks();
    return pos_ >= text_.size();
  }
  [[nodiscard]] char peek() {
    // At the end this yields '\0', which is neither digit nor letter, so callers need no separate
    // test.
    skip_blanks();
    return pos_ < text_.size()
               ? static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_])))
               : '\0';
  }
  char take() {
    const char c = peek();
    if (pos_ < text_.size()) ++pos_;
    return c;
  }
  // Up to five digits; more make 99999. -1 when there is no digit.
  int number() {
    if (!std::isdigit(static_cast<unsigned char>(peek()))) return -1;
    int value = 0;
    while (std::isdigit(static_cast<unsigned char>(peek()))) {
      value = value * 10 + (take() - '0');
      // Capping at each step keeps value from overflowing while all the digits are still consumed:
      // 123456 reaches 12345, then 123456, and becomes 99999.
      if (value > 99999) value = 99999;
    }
    return value;
  }
  void take_rest() { pos_ = text_.size(); }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

AtLine parse_at_line(std::string_view text) {
  AtLine out;
  Reader in(text);
  while (!in.done()) {
    const char c = in.take();
    AtCommand command;
    if (c == 'D') {
      command.kind = AtCommand::Kind::kDial;
      command.letter = 'D';
      // What follows D is not a list of commands, so its letters must not reach the loop.
      in.take_rest();
    } else if (c == 'S' || c == '=' || c == '?') {
      // Stays -1 for a bare = or ?, which names no register. "S7=45" gives register 7 and value
      // 45, while "S7" alone only selects the register.
      int reg = -1;
      char op = c;
      if (c == 'S') {
        reg = in.number();
        if (reg < 0) reg = 0;
        op = in.peek();
        if (op == '=' || op == '?') in.take();
      }
      command.reg = reg;
      if (op == '=') {
        command.kind = AtCommand::Kind::kSetRegister;
        command.value = in.number();
        if (command.value < 0) command.value = 0;  // "S7=" sets 0, as modems do
      } else if (op == '?') {
        command.kind = AtCommand::Kind::kQueryRegister;
      } else {
        command.kind = AtCommand::Kind::kSelectRegister;
      }
    } else if (c == '&' || c == '%' || c == '\\' || c == '*' || c == '#') {
      if (!std::isalpha(static_cast<unsigned char>(in.peek()))) {
        // The commands parsed before the error stay in out.commands.
        out.error = true;
        return out;
      }
      command.kind = AtCommand::Kind::kExtended;
      command.letter = in.take();
      command.value = in.number();
    } else if (c == '+') {
      command.kind = AtCommand::Kind::kExtended;  // extended syntax takes the rest of the line
      command.letter = '+';
      in.take_rest();
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      command.letter = c;
      // This is -1 when no digits follow, so H and H0 stay distinct.
      command.value = in.number();
    } else {
      out.error = true;
      return out;
    }
    out.commands.push_back(command);
  }
  return out;
}

}  // namespace tw::platform
