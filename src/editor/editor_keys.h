#pragma once
// The keys of the full-screen editor, and the decoder that turns what arrives into them. A
// caller's terminal sends cursor and function keys as escape sequences (ESC [ ... final byte, of
// any length, or ESC O and one byte); the decoder reads them a byte at a time and gives the key
// they stand for or nothing, so no part of a sequence is ever typed into the text. The local
// keyboard gives extended keys as scan codes.

#include <cstdint>
#include <optional>
#include <string>

namespace tw::editor {

enum class EditorKey {
  kType,  // the character typed (EditorInput::ch)
  kUp,
  kDown,
  kRight,
  kLeft,
  kHome,
  kEnd,
  kWordLeft,
  kWordRight,
  kPageUp,
  kPageDown,
  kDeleteChar,
  kBackspace,
  kDeleteWord,
  kBlankLine,
  kDeleteLine,
  kInsertLine,
  kUndeleteLine,
  kCentre,
  kTab,
  kColour,  // CTRL-P: types the colour marker
  kToggleInsert,
  kToggleReflow,
  kMacro1,
  kMacro2,
  kRedraw,
  kEnter,
  kCallEnding,  // not a key: the call is ending (carrier, time-out, the sysop's F10)
};

struct EditorInput {
  EditorKey key = EditorKey::kType;
  char ch = 0;  // with kType
  bool operator==(const EditorInput&) const = default;
};

// A single byte as a key: a text byte is typed; a control byte is its editing key, or nothing
// when it has no meaning (ESC among them).
[[nodiscard]] std::optional<EditorInput> key_for_byte(char byte);

// An extended key of the local keyboard (its scan code) as an editing key, or nothing.
[[nodiscard]] std::optional<EditorInput> key_for_scan_code(uint8_t scan_code);

// The caller's bytes, one at a time.
class KeyDecoder {
 public:
  [[nodiscard]] std::optional<EditorInput> feed(char byte);
  // True while a sequence has begun and not ended.
  [[nodiscard]] bool pending() const { return state_ != State::kGround; }

 private:
  enum class State { kGround, kEscape, kControlSequence, kSingleShift };
  [[nodiscard]] std::optional<EditorInput> end_sequence(char final_byte);
  State state_ = State::kGround;
  std::string parameters_;  // of a control sequence, the first few bytes
};

}  // namespace tw::editor
