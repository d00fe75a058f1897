#pragma once
// The line editor: the editor for callers without the full-screen one. The caller types the
// document a line at a time (the board's line input, 79 columns, with word wrap); lines beginning
// with a slash and at most 7 characters long are commands. It always starts empty.

#include "editor/editor.h"

namespace tw::board {
struct Board;
}

namespace tw::editor {

[[nodiscard]] EditResult run_line_editor(board::Board& board, const EditRequest& request);

}  // namespace tw::editor
