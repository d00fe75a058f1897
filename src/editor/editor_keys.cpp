/*
 * Translates single bytes, local scan codes and a caller's escape sequences into EditorInput
 * values. KeyDecoder::feed is a state machine: in the ground state a byte goes to key_for_byte,
 * while ESC starts a sequence whose bytes are swallowed until end_sequence names the key or the
 * sequence is dropped. An empty result means there is nothing to act on, either because a sequence
 * is still open or because the input has no meaning. The decoder's state and collected parameters
 * persist between calls, so one decoder must see a caller's bytes in order.
 */
#include "editor/editor_keys.h"

#include <array>
#include <cctype>

#include "editor/text_forms.h"
#include "platform/console/keyboard.h"
#include "platform/core/key_codes.h"

namespace tw::editor {

namespace {

using platform::key::kDel;
using platform::key::kEsc;
// Limits what is stored, not what is read: bytes past the sixteenth are still consumed as part of
// the sequence.
constexpr size_t kMostParameters = 16;

constexpr EditorInput key(EditorKey k) {
  return EditorInput{k, 0};
}

// Bytes from 128 up fail this test and is_final_byte whether char is signed or not, so they break
// off a control sequence.
bool is_parameter_byte(char c) {
  return c >= 0x20 && c <= 0x3F;  // parameters and intermediates
}
bool is_final_byte(char c) {
  return c >= 0x40 && c <= 0x7E;
}

}  // namespace

// The whole name must match once lowered: "ANSI-BBS" gives kDeleteUnderCursor, but "ansi-256color"
// gives kBackspace.
DelByte del_byte_for_terminal(std::string_view terminal_type) {
  std::string name;
  // The cast matters because tolower is undefined for negative values other than EOF.
  for (const char c : terminal_type)
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static constexpr std::array<std::string_view, 5> kBbsTerminals{"syncterm", "ansi", "ansi-bbs",
                                                                 "pcansi", "ansi.sys"};
  for (const std::string_view bbs : kBbsTerminals) {
    if (name == bbs) return DelByte::kDeleteUnderCursor;
  }
  return DelByte::kBackspace;
}

std::optional<EditorInput> key_for_byte(char byte) {
  if (is_text_byte(byte)) return EditorInput{EditorKey::kType, byte};
  switch (byte) {
    case 21:
      return key(EditorKey::kUp);  // CTRL-U
    case 14:
      return key(EditorKey::kDown);  // CTRL-N
    case 4:
      return key(EditorKey::kRight);  // CTRL-D
    case 19:
      return key(EditorKey::kLeft);  // CTRL-S
    case 1:
      return key(EditorKey::kWordLeft);  // CTRL-A
    case 6:
      return key(EditorKey::kWordRight);  // CTRL-F
    case 17:
      return key(EditorKey::kPageUp);  // CTRL-Q
    case 26:
      return key(EditorKey::kPageDown);  // CTRL-Z
    case 7:
    // From KeyDecoder, 127 gets here only under kDeleteUnderCursor; feed handles the other meaning
    // first.
    case 127:
      return key(EditorKey::kDeleteChar);  // CTRL-G, DEL
    case 8:
      return key(EditorKey::kBackspace);
    case 20:
      return key(EditorKey::kDeleteWord);  // CTRL-T
    case 24:
      return key(EditorKey::kBlankLine);  // CTRL-X
    case 25:
      return key(EditorKey::kDeleteLine);  // CTRL-Y
    case 2:
      return key(EditorKey::kInsertLine);  // CTRL-B
    case 11:
      return key(EditorKey::kUndeleteLine);  // CTRL-K
    case 3:
      return key(EditorKey::kCentre);  // CTRL-C
    case 9:
      return key(EditorKey::kTab);
    case 16:
      return key(EditorKey::kColour);  // CTRL-P
    case 22:
      return key(EditorKey::kToggleInsert);  // CTRL-V
    case 10:
      return key(EditorKey::kToggleReflow);  // CTRL-J
    case 5:
      return key(EditorKey::kMacro1);  // CTRL-E
    case 18:
      return key(EditorKey::kMacro2);  // CTRL-R
    case 12:
      return key(EditorKey::kRedraw);  // CTRL-L
    case 13:
      return key(EditorKey::kEnter);
    default:
      return std::nullopt;
  }
}

// These keys give the same EditorKey values as their escape sequences in end_sequence, so keep the
// two in step.
std::optional<EditorInput> key_for_scan_code(uint8_t scan_code) {
  namespace scan = platform::scan;
  switch (scan_code) {
    case scan::kHome:
      return key(EditorKey::kHome);
    case scan::kEnd:
      return key(EditorKey::kEnd);
    case scan::kUp:
      return key(EditorKey::kUp);
    case scan::kDown:
      return key(EditorKey::kDown);
    case scan::kLeft:
      return key(EditorKey::kLeft);
    case scan::kRight:
      return key(EditorKey::kRight);
    case scan::kPgUp:
      return key(EditorKey::kPageUp);
    case scan::kPgDn:
      return key(EditorKey::kPageDown);
    case scan::kIns:
      return key(EditorKey::kToggleInsert);
    case scan::kDel:
      return key(EditorKey::kDeleteChar);
    default:
      return std::nullopt;
  }
}

std::optional<EditorInput> KeyDecoder::feed(char byte) {
  switch (state_) {
    case State::kGround:
      if (byte == kEsc) {
        state_ = State::kEscape;
        return std::nullopt;
      }
      // Must precede key_for_byte, which knows nothing of del_ and would delete under the cursor.
      if (byte == kDel && del_ == DelByte::kBackspace) return key(EditorKey::kBackspace);
      return key_for_byte(byte);
    case State::kEscape:
      if (byte == '[') {
        state_ = State::kControlSequence;
        // Without this, parameters of the previous sequence would run into this one.
        parameters_.clear();
      } else if (byte == 'O') {
        state_ = State::kSingleShift;
      } else if (byte != kEsc) {
        state_ = State::kGround;  // ESC and what follows it mean nothing here
      }
      return std::nullopt;
    case State::kControlSequence:
      if (is_parameter_byte(byte)) {
        if (parameters_.size() < kMostParameters) parameters_ += byte;
        return std::nullopt;
      }
      // Set before the recursive call below, so the byte is read as ground input: an ESC there
      // opens a new sequence.
      state_ = State::kGround;
      if (is_final_byte(byte)) return end_sequence(byte);
      return feed(byte);  // a broken sequence: the byte counts on its own
    case State::kSingleShift:
      state_ = State::kGround;
      if (byte == kEsc) {
        state_ = State::kEscape;
        return std::nullopt;
      }
      // Keeps "~" from end_sequence, which would otherwise read parameters_ left by an earlier
      // control sequence.
      return byte == 'H' || byte == 'F' || (byte >= 'A' && byte <= 'D') ? end_sequence(byte)
                                                                        : std::nullopt;
  }
  return std::nullopt;
}

// Letter finals ignore the parameters, so ESC [ 1;5 C is kRight just like ESC [ C.
std::optional<EditorInput> KeyDecoder::end_sequence(char final_byte) {
  switch (final_byte) {
    case 'A':
      return key(EditorKey::kUp);
    case 'B':
      return key(EditorKey::kDown);
    case 'C':
      return key(EditorKey::kRight);
    case 'D':
      return key(EditorKey::kLeft);
    case 'H':
      return key(EditorKey::kHome);
    case 'K':
    case 'F':
      return key(EditorKey::kEnd);
    case '~':
      break;
    default:
      return std::nullopt;
  }
  // ESC [ n ~ keys, with or without modifiers after a ';'.
  const std::string number = parameters_.substr(0, parameters_.find(';'));
  // For ESC [ 3;5 ~ the number is "3", giving kDeleteChar; without a ";" the whole string is
  // compared, as text, so "03" matches nothing.
  if (number == "1" || number == "7") return key(EditorKey::kHome);
  if (number == "4" || number == "8") return key(EditorKey::kEnd);
  if (number == "2") return key(EditorKey::kToggleInsert);
  if (number == "3") return key(EditorKey::kDeleteChar);
  if (number == "5") return key(EditorKey::kPageUp);
  if (number == "6") return key(EditorKey::kPageDown);
  return std::nullopt;
}

}  // namespace tw::editor
