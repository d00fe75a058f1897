#include "editor/editor.h"

#include "board/board.h"

namespace tw::editor {

EditResult edit_document(board::Board& board, const EditRequest& request) {
  (void)board;
  (void)request;
  return {};
}

void edit_text_file(board::Board& board, std::string_view path) {
  (void)board;
  (void)path;
}

}  // namespace tw::editor
