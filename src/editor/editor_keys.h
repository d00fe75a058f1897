#pragma once
// The keys of the full-screen editor, and the decoder that turns what arrives into them. A
// caller's terminal sends cursor and function keys as escape sequences (ESC [ ... final byte, of
// any length, or ESC O and one byte); the decoder reads them a byte at a time and gives the key
// they stand for or nothing, so no part of a sequence is ever typed into the text. The local
// keyboard gives extended keys as scan codes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// What the byte DEL (127) from the caller's terminal means. The BBS terminals send BS for
// Backspace and DEL for Delete, the layout the editor's keys follow; most others (xterm and its
// kin, PuTTY, the Linux console, screen, tmux) send DEL for Backspace and ESC [3~ for Delete.
enum class DelByte {
  kDeleteUnderCursor,  // as CTRL-G
  kBackspace,
};

// The meaning of DEL for the terminal type a caller's client named, in any case: kDeleteUnderCursor
// for "syncterm", "ansi", "ansi-bbs", "pcansi" and "ansi.sys"; kBackspace for every other name
// and for none at all (a client that names no type is far more often a plain telnet or SSH client
// than a BBS terminal, and a BBS terminal taken for one still has its BS Backspace working).
[[nodiscard]] DelByte del_byte_for_terminal(std::string_view terminal_type);

// A single byte as a key: a text byte is typed; a control byte is its editing key, or nothing
// when it has no meaning (ESC among them).
[[nodiscard]] std::optional<EditorInput> key_for_byte(char byte);

// An extended key of the local keyboard (its scan code) as an editing key, or nothing.
[[nodiscard]] std::optional<EditorInput> key_for_scan_code(uint8_t scan_code);

// The caller's bytes, one at a time, with DEL as the caller's terminal means it.
class KeyDecoder {
 public:
  explicit KeyDecoder(DelByte del) : del_(del) {}
  [[nodiscard]] std::optional<EditorInput> feed(char byte);
  // True while a sequence has begun and not ended.
  [[nodiscard]] bool pending() const { return state_ != State::kGround; }

 private:
  enum class State { kGround, kEscape, kControlSequence, kSingleShift };
  [[nodiscard]] std::optional<EditorInput> end_sequence(char final_byte);
  DelByte del_;
  State state_ = State::kGround;
  std::string parameters_;  // of a control sequence, the first few bytes
};

}  // namespace tw::editor
