#pragma once
// Where the full-screen editor's keys come from: the caller's macro while one plays, otherwise
// the sysop's keyboard or the caller's line through the board's one key wait (carrier, the
// inactivity bell and time-out, the page tone, the sysop's function keys).

#include "editor/editor_keys.h"

namespace tw::board {
struct Board;
}

namespace tw::editor {

class KeyReader {
 public:
  // `del` is what the caller's terminal means by DEL; the sysop's keyboard keeps the layout.
  KeyReader(board::Board& board, DelByte del) : board_(board), decoder_(del) {}

  // The next key; kCallEnding once the call must end. F1 (after the sysop's hot-key menu) comes
  // back as kRedraw; other function keys are not keys here.
  [[nodiscard]] EditorInput next();

  // Plays macro1 (1) or macro2 (2) of the caller's record from its first character.
  void play_macro(int which);
  // Any macro playing stops.
  void stop_macro();

 private:
  [[nodiscard]] std::optional<EditorInput> next_from_macro();

  board::Board& board_;
  KeyDecoder decoder_;
};

}  // namespace tw::editor
