#include "editor/full_screen.h"

#include <algorithm>

#include "board/board.h"
#include "editor/key_actions.h"
#include "store/kit/fixed_text.h"

namespace tw::editor {

namespace {

constexpr std::string_view kColourMarkerText = "Color";
constexpr std::string_view kNoRoomText = "Text limit reached!";
// The longest run of refused characters kept: longer than any command.
constexpr size_t kMostRefused = 12;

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
      keys_(board, del_byte_for_terminal(board.call.terminal_type)) {}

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

void FullScreenEditor::edited(Edit edit, std::optional<char> typed) {
  if (edit == Edit::kDone) {
    refusing_ = false;
    refused_.clear();
    return;
  }
  // Nothing moved: the text that would have been pushed off the last line stays. The bell
  // rings once for a run of refused keys, and the notice stays up while they last, so a paste
  // into a full document costs the caller nothing more than that. A refused "/" begins a
  // command, which the notice shows instead.
  if (!refusing_) view_.bell();
  refusing_ = true;
  if (typed == '/') {
    refused_ = "/";
  } else if (typed && !refused_.empty() && refused_.size() < kMostRefused) {
    refused_ += *typed;
  }
  view_.notice(refused_.empty() ? std::string(kNoRoomText) : refused_);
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
    case EditorKey::kEnter: {
      std::optional<EditResult> result = enter();
      refusing_ = false;
      refused_.clear();
      return result;
    }
    case EditorKey::kColour:
      view_.notice(kColourMarkerText);
      break;
    default:
      break;
  }
  const std::optional<char> typed = input.key == EditorKey::kType     ? std::optional(input.ch)
                                    : input.key == EditorKey::kColour ? std::optional('|')
                                                                      : std::nullopt;
  const std::string line_before = doc_.line(doc_.line_number());
  const int line_number = doc_.line_number();
  const int column = doc_.column();
  if (std::optional<Edit> edit = apply_key(doc_, input)) {
    // A character that changed nothing (a blank past the end of a full last line) was refused
    // as surely as one that would have pushed text off the end.
    if (typed && doc_.line_number() == line_number && doc_.column() == column &&
        doc_.line(line_number) == line_before) {
      edit = Edit::kNoRoom;
    }
    edited(*edit, typed);
  }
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
  const std::string before = doc_.line(line);
  const bool inside = doc_.insert_mode() && cursor < store::rtrim(before).size();
  const Enter entered = doc_.enter();
  const bool split = inside && entered.ended_line == line && line < doc_.max_lines();
  const std::optional<ParsedCommand> parsed =
      entered.ended_line > 0 ? parse_slash_command(doc_.line(entered.ended_line)) : std::nullopt;
  if (!parsed && inside && !split) {
    // ENTER could not split the line (no line free below, or the last line): a command typed in
    // front of its text still runs, so a full document can be saved, and the text stays.
    const std::optional<ParsedCommand> head = parse_slash_command(before.substr(0, cursor));
    if (head && head->command != SlashCommand::kQuote) {
      doc_.home();
      return command(*head, line, before.substr(cursor));
    }
  }
  if (!parsed) {
    // A command typed where the document had no room for it.
    if (const std::optional<ParsedCommand> refused = parse_slash_command(refused_)) {
      view_.update(doc_);
      return run_command(*refused, doc_.row(), false);
    }
    if (entered.no_room) edited(Edit::kNoRoom, std::nullopt);
    view_.update(doc_);
    return std::nullopt;
  }
  if (entered.no_room) edited(Edit::kNoRoom, std::nullopt);
  return command(*parsed, entered.ended_line, {});
}

}  // namespace tw::editor
