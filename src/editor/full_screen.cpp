/*
 * Drives the editing session: run takes keys from the KeyReader and gives them to handle until one
 * of them yields a result. Most keys change the Document through apply_key, after which the view
 * is updated from it. ENTER takes its own path, because the line it ends may be a slash command,
 * and a command may end the session.
 */
#include "editor/full_screen.h"

#include <algorithm>

#include "board/board.h"
#include "board/fixed_text.h"
#include "editor/key_actions.h"

namespace tw::editor {

namespace {

constexpr std::string_view kColourMarkerText = "Color";
constexpr std::string_view kNoRoomText = "Text limit reached!";

// An editor_mode of 3 gives colour 2; 0 would give -1 and is held to 0.
int text_colour_of(const board::Board& board) {
  return std::clamp(board.user.editor_mode - 1, 0, 6);
}

}  // namespace

FullScreenEditor::FullScreenEditor(board::Board& board, const EditRequest& request, Document doc)
    : board_(board),
      request_(request),
      doc_(std::move(doc)),
      view_(board, request.title, request.label, text_colour_of(board)),
      keys_(board) {}

void FullScreenEditor::start() {
  keys_.stop_macro();
  view_.redraw(doc_);
}

EditResult FullScreenEditor::run() {
  start();
  for (;;) {
    if (std::optional<EditResult> result = handle(keys_.next())) return *result;
  }
}

// The default result is kNothing with 0 lines, so the caller has nothing to store.
EditResult FullScreenEditor::ended() {
  doc_.clear();
  return {};
}

void FullScreenEditor::edited(Edit edit) {
  if (edit == Edit::kDone) return;
  // Nothing moved: the text that would have been pushed off the last line stays.
  view_.notice(kNoRoomText);
  view_.bell();
}

std::optional<EditResult> FullScreenEditor::handle(const EditorInput& input) {
  switch (input.key) {
    case EditorKey::kCallEnding:
      return ended();
    case EditorKey::kMacro1:
      keys_.play_macro(1);
      return std::nullopt;
    case EditorKey::kMacro2:
      keys_.play_macro(2);
      return std::nullopt;
    case EditorKey::kRedraw:
      view_.redraw(doc_);
      return std::nullopt;
    case EditorKey::kEnter:
      return enter();
    case EditorKey::kColour:
      view_.notice(kColourMarkerText);
      break;
    default:
      break;
  }
  if (const std::optional<Edit> edit = apply_key(doc_, input)) edited(*edit);
  view_.update(doc_);
  return std::nullopt;
}

int FullScreenEditor::command_row(int line) const {
  const int row = line - doc_.page() * kPageStep + kFirstTextRow - 1;
  return row >= kFirstTextRow && row <= kLastTextRow ? row : doc_.row();
}

std::optional<EditResult> FullScreenEditor::enter() {
  const int line = doc_.line_number();
  const size_t cursor = static_cast<size_t>(doc_.column() - 1);
  // This has to be a copy taken before enter(), which may split the line.
  const std::string before = doc_.line(line);
  // Trailing blanks do not count as text after the cursor.
  const bool inside = doc_.insert_mode() && cursor < board::rtrim(before).size();
  const Enter entered = doc_.enter();
  const bool split = inside && entered.ended_line == line && line < doc_.max_lines();
  const std::optional<ParsedCommand> parsed =
      entered.ended_line > 0 ? parse_slash_command(doc_.line(entered.ended_line)) : std::nullopt;
  if (!parsed && inside && !split) {
    // ENTER could not split the line (no line free below, or the last line): a command typed in
    // front of its text still runs, so a full document can be saved, and the text stays.
    const std::optional<ParsedCommand> head = parse_slash_command(before.substr(0, cursor));
    // A quote is left out because it replaces the whole line, and the text after the cursor would
    // be lost.
    if (head && head->command != SlashCommand::kQuote) {
      // The line is about to shrink to the text after the cursor, so the cursor leaves its old
      // column first.
      doc_.home();
      return command(*head, line, before.substr(cursor));
    }
  }
  if (entered.no_room) edited(Edit::kNoRoom);
  if (!parsed) {
    view_.update(doc_);
    return std::nullopt;
  }
  return command(*parsed, entered.ended_line, {});
}

}  // namespace tw::editor
