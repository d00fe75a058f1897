#include "editor/editor.h"

#include <algorithm>
#include <vector>

#include "board/board.h"
#include "editor/document.h"
#include "editor/full_screen.h"
#include "editor/line_editor.h"
#include "platform/pc/pc.h"
#include "store/kit/number_text.h"
#include "terminal/colour_codes.h"
#include "terminal/key_wait.h"
#include "terminal/output.h"
#include "terminal/prompts.h"

namespace tw::editor {

namespace {

using terminal::colour;

// Type-ahead after the editor ends is dropped until the line has been quiet this long (a paste
// arrives without pauses; a person's next key comes after the screen has changed), and for a
// minute at the most, so a flood cannot hold the board.
constexpr int kTypeAheadQuietMs = 500;
constexpr int kTypeAheadMostMs = 60'000;

// Lines wider than the window are broken rather than cut when they are loaded; when that pushes
// lines past the limit, the caller hears so before anything is lost.
bool proceed_with_lines_lost(board::Board& board, int lost) {
  terminal::new_line(board);
  terminal::print_line(board, colour(4) + "Lines too wide for the screen were broken in two, and" +
                                  store::signed_form(lost) + " lines at the end no longer fit." +
                                  colour(0));
  return terminal::ask_yes_no(board, "Those lines are lost if you save.  Proceed anyway?",
                              terminal::Answer::kNo);
}

EditResult full_screen(board::Board& board, const EditRequest& request) {
  const int max = std::clamp(request.max_lines, 1, kMostLines);
  std::vector<std::string> lines;
  for (const std::string& line : request.document)
    lines.push_back(saved_line(line));
  Document doc = lines.empty() ? Document(max) : Document(max, lines);
  if (doc.lost_on_load() > 0 && !proceed_with_lines_lost(board, doc.lost_on_load())) return {};

  EditResult result = FullScreenEditor(board, request, std::move(doc)).run();
  // The editor drew over the sysop's status area; the cursor stays where the caller's is.
  platform::Screen& screen = board.pc.screen();
  const int row = screen.cursor_row();
  const int column = screen.cursor_column();
  if (board.redraw_status) board.redraw_status(board);
  screen.locate(row, column);
  return result;
}

}  // namespace

bool uses_full_screen(const store::UserRecord& user) {
  return user.ansi != 0 && user.editor_mode != 0;
}

EditResult edit_document(board::Board& board, const EditRequest& request) {
  const EditResult result =
      uses_full_screen(board.user) ? full_screen(board, request) : run_line_editor(board, request);
  // What follows the command that ended the editor (the rest of a paste, often) was meant for
  // the document, not for the prompts and menus that come next.
  terminal::discard_type_ahead(board, kTypeAheadQuietMs, kTypeAheadMostMs);
  return result;
}

}  // namespace tw::editor
