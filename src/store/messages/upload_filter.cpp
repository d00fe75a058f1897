#include "store/messages/upload_filter.h"

#include "platform/core/key_codes.h"

namespace tw::store {

namespace {

using platform::key::kEsc;
constexpr char kBell = '\a';
constexpr char kEnquiry = '\x05';
constexpr char kShiftOut = '\x0E';
constexpr char kShiftIn = '\x0F';
constexpr char kCancel = '\x18';
constexpr char kSubstitute = '\x1A';
// The sequences after ESC "[" that are kept: the cursor moves (up, down, right, left, to a
// place twice over, save and restore), the erases of the screen and of the line, and colour.
// They are the ones the board's console understands and its own screens send; none of them
// changes the terminal beyond the cells on its screen, and none makes it answer.
constexpr std::string_view kKeptFinals = "ABCDHfJKsum";

unsigned code(char byte) {
  return static_cast<unsigned char>(byte);
}
// Digits, ":" and ";"; the other parameter bytes ("<", "=", ">", "?") mark private modes.
bool is_plain_parameter(char byte) {
  return code(byte) >= 0x30 && code(byte) <= 0x3B;
}
bool is_parameter(char byte) {
  return code(byte) >= 0x30 && code(byte) <= 0x3F;
}
bool is_intermediate(char byte) {
  return code(byte) >= 0x20 && code(byte) <= 0x2F;
}
bool is_final(char byte) {
  return code(byte) >= 0x40 && code(byte) <= 0x7E;
}
// The bytes that end an escape without "[": anything from "0" to "~".
bool ends_escape(char byte) {
  return code(byte) >= 0x30 && code(byte) <= 0x7E;
}
bool opens_string(char byte) {
  return byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_';
}

}  // namespace

void UploadFilter::put(char byte) {
  switch (state_) {
    case State::kText:
      in_text(byte);
      return;
    case State::kRedefinition:
      in_redefinition(byte);
      return;
    case State::kEscape:
      if (interrupts(byte)) return;
      if (byte == '[') {
        held_ += byte;
        state_ = State::kSequence;
      } else if (opens_string(byte)) {
        ends_on_bell_ = byte == ']';
        held_.clear();
        state_ = State::kString;
      } else if (is_intermediate(byte)) {
        state_ = State::kEscapeIntermediate;
      } else if (ends_escape(byte)) {
        end_sequence(false, byte);
      }
      return;
    case State::kEscapeIntermediate:
      if (interrupts(byte)) return;
      if (ends_escape(byte)) end_sequence(false, byte);
      return;
    case State::kSequence:
      if (interrupts(byte)) return;
      in_sequence(byte);
      return;
    case State::kString:
      // Everything up to the end is the string's: a terminal shows none of it.
      if (byte == kEsc || byte == kCancel || byte == kSubstitute) {
        interrupts(byte);
      } else if (byte == kBell && ends_on_bell_) {
        state_ = State::kText;
      }
      return;
  }
}

UploadFilter::Line UploadFilter::take_line() {
  Line out = std::move(line_);
  line_ = Line{};
  return out;
}

UploadFilter::Line UploadFilter::filter_line(std::string_view line) {
  for (const char byte : line)
    put(byte);
  return take_line();
}

void UploadFilter::in_text(char byte) {
  switch (byte) {
    case kEsc:
      begin_escape();
      return;
    case kBell:
      line_.text += '!';
      return;
    case kEnquiry:  // the terminal would send its answerback
    case kShiftOut:
    case kShiftIn:
      return;
    default:
      line_.text += byte;
  }
}

bool UploadFilter::interrupts(char byte) {
  if (byte == kEsc) {
    // A terminal gives up the sequence it was reading and begins a new one.
    begin_escape();
    return true;
  }
  if (byte == kCancel || byte == kSubstitute) {
    held_.clear();
    state_ = State::kText;
    return true;
  }
  if (code(byte) < 0x20 || code(byte) >= 0x7F) {
    // A terminal acts on a control at once and reads on; nothing like that is kept.
    keepable_ = false;
    return true;
  }
  return false;
}

void UploadFilter::in_sequence(char byte) {
  if (byte == '"') {
    // A quoted string: keys being given new meanings.
    found_bomb();
    in_quotes_ = true;
    state_ = State::kRedefinition;
  } else if (is_parameter(byte)) {
    if (is_plain_parameter(byte)) {
      held_ += byte;
    } else {
      keepable_ = false;
    }
  } else if (is_intermediate(byte)) {
    keepable_ = false;
  } else if (byte == 'p') {
    found_bomb();
    state_ = State::kText;
  } else if (is_final(byte)) {
    end_sequence(keepable_ && kKeptFinals.find(byte) != std::string_view::npos, byte);
  }
}

void UploadFilter::in_redefinition(char byte) {
  // Its numbers and strings run to the final byte; what lies in quotes is the new meaning of a
  // key, letters and escapes included.
  if (in_quotes_) {
    if (byte == '"') in_quotes_ = false;
    return;
  }
  if (byte == '"') {
    in_quotes_ = true;
  } else if (byte == kEsc) {
    begin_escape();
  } else if (byte == kCancel || byte == kSubstitute || is_final(byte)) {
    state_ = State::kText;
  }
}

void UploadFilter::begin_escape() {
  held_.assign(1, kEsc);
  keepable_ = true;
  state_ = State::kEscape;
}

void UploadFilter::end_sequence(bool keep, char final_byte) {
  if (keep) line_.text += held_ + final_byte;
  held_.clear();
  state_ = State::kText;
}

void UploadFilter::found_bomb() {
  line_.bomb = true;
  held_.clear();
}

}  // namespace tw::store
