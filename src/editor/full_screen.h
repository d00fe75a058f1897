#pragma once
// The full-screen editor: keys from the KeyReader go to the Document, the ScreenView shows the
// result, and the slash commands typed as lines save, abort, quote, list, clear, change the
// colour, show the help or ask for an upload.

#include <optional>

#include "editor/document.h"
#include "editor/editor.h"
#include "editor/key_reader.h"
#include "editor/screen_view.h"
#include "editor/slash_commands.h"

namespace tw::board {
struct Board;
}

namespace tw::editor {

class FullScreenEditor {
 public:
  FullScreenEditor(board::Board& board, const EditRequest& request, Document doc);

  // Draws the screen and edits until the document is saved, aborted, given up for an upload, or
  // the call ends.
  [[nodiscard]] EditResult run();

  // The parts of run: the first screen, then one key at a time until a result comes back.
  void start();
  [[nodiscard]] std::optional<EditResult> handle(const EditorInput& input);

  [[nodiscard]] const Document& document() const { return doc_; }

 private:
  // What a key did; `typed` is the character it typed, if any.
  void edited(Edit edit, std::optional<char> typed);
  [[nodiscard]] std::optional<EditResult> enter();
  // Runs a command typed on `line`, which then holds `rest` (empty unless the command was typed
  // in front of a line's text).
  [[nodiscard]] std::optional<EditResult> command(const ParsedCommand& parsed, int line,
                                                  const std::string& rest);
  // Runs a command whose prompts go on `row`.
  [[nodiscard]] std::optional<EditResult> run_command(const ParsedCommand& parsed, int row,
                                                      bool on_last_line);
  [[nodiscard]] int command_row(int line) const;
  [[nodiscard]] EditResult ended();

  // The commands; a result ends the editor.
  [[nodiscard]] std::optional<EditResult> list_quotes(int row, bool on_last_line);
  [[nodiscard]] std::optional<EditResult> save();
  [[nodiscard]] std::optional<EditResult> abort(int row);
  [[nodiscard]] std::optional<EditResult> choose_colour(int row);
  [[nodiscard]] std::optional<EditResult> clear(int row);
  [[nodiscard]] std::optional<EditResult> help();
  [[nodiscard]] std::optional<EditResult> list_document();
  [[nodiscard]] std::optional<EditResult> upload(int row);

  // A y/N question on the command row: Y (either case) is yes, any other key no; kRedraw has
  // redrawn the screen, any other no has repainted the row.
  enum class Answer { kYes, kNo, kCallEnding };
  [[nodiscard]] Answer ask_on_row(int row, std::string_view question);
  // What a command does after an answer other than yes.
  [[nodiscard]] std::optional<EditResult> not_yes(Answer answer);

  // One key at a prompt or after a message. Nothing when the call is ending; kRedraw has
  // redrawn the screen already.
  [[nodiscard]] std::optional<EditorInput> prompt_key();
  // A message on the command row and a key; false when the call is ending.
  [[nodiscard]] bool message_on_row(int row, std::string_view text);
  // The document's screen again after a key; false when the call is ending.
  [[nodiscard]] bool key_then_redraw();

  board::Board& board_;
  EditRequest request_;
  Document doc_;
  ScreenView view_;
  KeyReader keys_;
  // Keys refused for want of room since the last key that changed the document or moved the
  // cursor, and what of them followed the last refused "/": a command typed into a full
  // document, which the ENTER after it runs.
  bool refusing_ = false;
  std::string refused_;
};

}  // namespace tw::editor
