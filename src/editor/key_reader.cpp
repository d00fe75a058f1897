/*
 * Turns macro text, local keystrokes and remote bytes into one stream of editor keys. A playing
 * macro is used up before a live key is waited for. Its position lives in the board's terminal
 * state, counted from 1, with 0 meaning that none plays.
 */
#include "editor/key_reader.h"

#include "board/board.h"
#include "platform/core/key_codes.h"
#include "terminal/key_wait.h"

namespace tw::editor {

namespace {

using platform::key::kEsc;

const store::FixedText<80>& macro_text(const board::Board& board, int which) {
  return which == 2 ? board.user.macro2 : board.user.macro1;
}

}  // namespace

// A blank macro changes nothing, so one already playing goes on.
void KeyReader::play_macro(int which) {
  if (macro_text(board_, which).blank()) return;
  board_.terminal.macro_which = which;
  board_.terminal.macro_index = 1;
}

void KeyReader::stop_macro() {
  board_.terminal.macro_index = 0;
}

std::optional<EditorInput> KeyReader::next_from_macro() {
  board::TerminalState& t = board_.terminal;
  while (t.macro_index > 0) {
    const std::string text = macro_text(board_, t.macro_which).trimmed();
    if (static_cast<size_t>(t.macro_index) > text.size()) {
      t.macro_index = 0;
      break;
    }
    const char c = text[static_cast<size_t>(t.macro_index) - 1];
    // The position moves on before the key is returned. In a three-character macro it goes 1, 2,
    // 3, then 0.
    if (static_cast<size_t>(++t.macro_index) > text.size()) t.macro_index = 0;
    // ESC in a macro introduces a colour, as CTRL-P does.
    if (c == kEsc) return EditorInput{EditorKey::kColour, 0};
    if (std::optional<EditorInput> key = key_for_byte(c)) return key;
  }
  return std::nullopt;
}

EditorInput KeyReader::next() {
  if (std::optional<EditorInput> key = next_from_macro()) return *key;
  const EditorInput ending{EditorKey::kCallEnding, 0};
  if (!terminal::enter_input(board_, board_.terminal.key_tone)) return ending;
  terminal::KeyWait wait(board_);
  for (;;) {
    const terminal::Key key = wait.next();
    if (key.abort) return ending;
    std::optional<EditorInput> input;
    if (key.extended()) {
      input = key_for_scan_code(key.scan_code());
      // The function key may have used the screen, so the editor is told to redraw.
      if (!input && terminal::sysop_function_key(board_, key.scan_code())) {
        return board_.call.ending() ? ending : EditorInput{EditorKey::kRedraw, 0};
      }
    } else if (key.is_local()) {
      input = key_for_byte(key.local[0]);
    } else {
      // The decoder may need several bytes for one key, and until then the loop keeps waiting.
      input = decoder_.feed(key.remote[0]);
    }
    if (input) return *input;
  }
}

}  // namespace tw::editor
