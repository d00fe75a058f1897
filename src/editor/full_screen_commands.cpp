// The full-screen editor's slash commands and the prompts and listings they show.
#include <string>

#include "board/board.h"
#include "editor/full_screen.h"
#include "editor/text_forms.h"
#include "store/kit/number_text.h"
#include "terminal/colour_codes.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/text_display.h"
#include "terminal/titles.h"

namespace tw::editor {

namespace {

using terminal::colour;

constexpr size_t kQuoteWidth = 76;
constexpr int16_t kLinesAfterBox = 4;  // the boxed title's empty line and three rows
constexpr int kAbortRow = 9;
constexpr int kNothingRow = 10;

}  // namespace

// A numbered quote within range overwrites the command's own line and leaves the cursor handling
// to the caller. Everything else, including a quote number out of range, first puts `rest` back on
// the line and then goes to run_command. With 3 quotes, number 2 fills the line, while 0 or 5 ends
// up in list_quotes.
std::optional<EditResult> FullScreenEditor::command(const ParsedCommand& parsed, int line,
                                                    const std::string& rest) {
  const bool last = line == doc_.max_lines();
  const EditRequest& quotes = request_;
  if (parsed.command == SlashCommand::kQuote && !last && parsed.number >= 1 &&
      parsed.number <= quotes.quote_count()) {
    // The quote is cut to 76 characters after its conversion, so with "> " in front it is at most
    // 78, the width of a full-screen line.
    doc_.set_line(line, "> " + store::rtrim(first_characters(
                                   shown_form(quotes.quote_line(parsed.number)), kQuoteWidth)));
    view_.update(doc_);
    return std::nullopt;
  }
  // The command's text must leave the document before the command runs. Otherwise a save or a
  // listing would include it.
  doc_.set_line(line, rest);
  view_.update(doc_);
  return run_command(parsed, command_row(line), last);
}

// Both quote commands share list_quotes, because a quote that could be inserted was dealt with in
// command(). An empty result means that editing goes on.
std::optional<EditResult> FullScreenEditor::run_command(const ParsedCommand& parsed, int row,
                                                        bool on_last_line) {
  keys_.stop_macro();  // prompts take keys from the keyboard and the line only
  switch (parsed.command) {
    case SlashCommand::kQuote:
    case SlashCommand::kQuoteList:
      return list_quotes(row, on_last_line);
    case SlashCommand::kSave:
      return save();
    case SlashCommand::kAbort:
      return abort(row);
    case SlashCommand::kColour:
      return choose_colour(row);
    case SlashCommand::kClear:
      return clear(row);
    case SlashCommand::kHelp:
      return help();
    case SlashCommand::kList:
      return list_document();
    case SlashCommand::kUpload:
      return upload(row);
  }
  return std::nullopt;
}

// The redraw key is handled here but still returned, so that a caller can tell that the screen is
// already right and skip its own painting.
std::optional<EditorInput> FullScreenEditor::prompt_key() {
  const EditorInput key = keys_.next();
  if (key.key == EditorKey::kCallEnding) return std::nullopt;
  if (key.key == EditorKey::kRedraw) view_.redraw(doc_);
  return key;
}

// The key serves as a pause and is then dropped, so it does not reach the document.
bool FullScreenEditor::message_on_row(int row, std::string_view text) {
  view_.show_on_row(row, text);
  const std::optional<EditorInput> key = prompt_key();
  if (!key) return false;
  if (key->key != EditorKey::kRedraw) view_.update(doc_);
  return true;
}

// For commands that cleared the whole screen, which is why it asks the view for a redraw where the
// row prompts ask for an update.
bool FullScreenEditor::key_then_redraw() {
  const std::optional<EditorInput> key = prompt_key();
  if (!key) return false;
  if (key->key != EditorKey::kRedraw) view_.redraw(doc_);
  return true;
}

// After a yes the question is still on the row, and the caller has to paint over it: abort and
// upload clear the screen, clear updates the view.
FullScreenEditor::Answer FullScreenEditor::ask_on_row(int row, std::string_view question) {
  view_.show_on_row(row,
                    colour(2) + std::string(question) + colour(7) + "[y/N]" + colour(0) + ": ");
  const std::optional<EditorInput> key = prompt_key();
  if (!key) return Answer::kCallEnding;
  if (key->key == EditorKey::kType && (key->ch == 'y' || key->ch == 'Y')) return Answer::kYes;
  if (key->key != EditorKey::kRedraw) view_.update(doc_);
  return Answer::kNo;
}

// A plain no gives an empty result and editing resumes. Only the end of the call becomes a result
// that closes the editor.
std::optional<EditResult> FullScreenEditor::not_yes(Answer answer) {
  if (answer == Answer::kCallEnding) return ended();
  return std::nullopt;
}

// On the document's last line this does nothing, not even the message for an empty buffer.
// Elsewhere an empty buffer costs a message on the row, and the full listing takes over the
// screen.
std::optional<EditResult> FullScreenEditor::list_quotes(int row, bool on_last_line) {
  if (on_last_line) return std::nullopt;
  const EditRequest& quotes = request_;
  const int count = quotes.quote_count();
  if (count == 0) {
    if (!message_on_row(row, colour(4) + "The quote buffer is empty!" + colour(0))) {
      return ended();
    }
    return std::nullopt;
  }
  terminal::clear_screen(board_, 1);
  terminal::boxed_title(board_, " Quote Buffer Lists As Follows: ", 9, 0,
                        terminal::BoxStyle::kWhole);
  // The count starts at 4 because the title has used those rows of the first page. paged_line
  // updates it, and a value below zero ends the listing early.
  int16_t counter = kLinesAfterBox;
  for (int k = 1; k <= count && counter >= 0; ++k) {
    terminal::paged_line(board_,
                         colour(5) + std::to_string(k) + ":" + colour(0) +
                             first_characters(quotes.quote_line(k), kQuoteWidth),
                         terminal::kMayAbort, false, counter);
  }
  terminal::print_text(board_, colour(0));
  if (!key_then_redraw()) return ended();
  return std::nullopt;
}

// Returns a result in both cases, so a save ends the editor. With no text in the document the
// result is a default EditResult, the same as after an abort.
std::optional<EditResult> FullScreenEditor::save() {
  // The lines and their count must be taken before doc_.clear(), which would leave nothing to
  // save.
  const std::vector<std::string> lines = doc_.stored_lines();
  const int n = doc_.last_line_with_text();
  doc_.clear();
  if (n == 0) {
    terminal::clear_screen(board_, 1);
    terminal::goto_xy(board_, kNothingRow, 1);
    terminal::boxed_title(board_, "Nothing entered!  Document aborted!", 7, 5,
                          terminal::BoxStyle::kWhole);
    return EditResult{};
  }
  terminal::goto_xy(board_, kStatusRow, 1);
  terminal::print_text(board_, colour(0));
  terminal::clear_to_eol(board_);
  terminal::print_text(board_, "Saving (" + store::signed_form(n) + " lines) .. ");
  EditResult saved{.outcome = EditOutcome::kSaved};
  // Lines past the last one with text are left out, while empty lines between others are kept. The
  // second test stops the loop from reading past the end of `lines` should it hold fewer than n.
  for (int i = 0; i < n && static_cast<size_t>(i) < lines.size(); ++i)
    saved.lines.push_back(saved_line(lines[static_cast<size_t>(i)]));
  return saved;
}

// The document is emptied only after a yes. The default EditResult that goes back carries no
// lines.
std::optional<EditResult> FullScreenEditor::abort(int row) {
  const Answer answer = ask_on_row(row, "ABORT document? ");
  if (answer != Answer::kYes) return not_yes(answer);
  doc_.clear();
  terminal::clear_screen(board_, 1);
  terminal::goto_xy(board_, kAbortRow, 1);
  terminal::boxed_title(board_, "Document aborted!", 7, 5, terminal::BoxStyle::kWhole);
  return EditResult{};
}

// Each digit in the question is shown in its own colour, so the prompt is also the sample. A
// redraw key cancels the choice, since the prompt is gone from the screen by then.
std::optional<EditResult> FullScreenEditor::choose_colour(int row) {
  std::string question = colour(2) + "Enter display color. ";
  for (int digit = 0; digit <= 6; ++digit)
    question += colour(digit) + "[" + std::to_string(digit) + "]";
  view_.show_on_row(row, question + colour(0));
  const std::optional<EditorInput> key = prompt_key();
  if (!key) return ended();
  if (key->key == EditorKey::kRedraw) return std::nullopt;
  // A typed '3' gives 3, while 'a' gives 49 and fails the range test below. Keys that type nothing
  // become -1 and fail it too.
  const int digit = key->key == EditorKey::kType ? key->ch - '0' : -1;
  if (digit >= 0 && digit <= 6 && digit != view_.text_colour()) {
    // The user's record holds the digit plus one, so colours 0 to 6 are kept as 1 to 7.
    board_.user.editor_mode = static_cast<int16_t>(digit + 1);
    view_.set_text_colour(digit);
    // A new colour affects text already on the screen, hence the redraw. An unchanged or refused
    // digit needs only the prompt's row restored.
    view_.redraw(doc_);
  } else {
    view_.update(doc_);
  }
  return std::nullopt;
}

// Unlike abort, a yes here returns no result, and editing goes on in the emptied document.
std::optional<EditResult> FullScreenEditor::clear(int row) {
  const Answer answer = ask_on_row(row, "Clear document? ");
  if (answer != Answer::kYes) return not_yes(answer);
  doc_.clear();
  view_.update(doc_);
  return std::nullopt;
}

std::optional<EditResult> FullScreenEditor::help() {
  terminal::clear_screen(board_, 1);
  terminal::show_file(board_, board_.config.text_directory + "EDITFSED", terminal::kMayAbort);
  if (!key_then_redraw()) return ended();
  return std::nullopt;
}

// Reads the document without changing it. Each line is shown in its stored form, and an early stop
// of the pager still waits for a key before the editor's screen returns.
std::optional<EditResult> FullScreenEditor::list_document() {
  terminal::clear_screen(board_, 1);
  const int n = doc_.last_line_with_text();
  if (n > 0) {
    terminal::boxed_title(board_, " Your file reads: (" + std::to_string(n) + " lines) ", 8, 0,
                          terminal::BoxStyle::kWhole);
    int16_t counter = kLinesAfterBox;
    for (int i = 1; i <= n && counter >= 0; ++i)
      terminal::paged_line(board_, stored_form(doc_.line(i)), terminal::kMayAbort, false, counter);
    terminal::print_text(board_, colour(0));
  } else {
    terminal::print_line(board_, colour(4) + "Nothing to list..!" + colour(0));
  }
  if (!key_then_redraw()) return ended();
  return std::nullopt;
}

// Permission is checked before the question is asked. After a yes the typed text is dropped, and
// the result carries just the kUpload outcome for the caller to act on.
std::optional<EditResult> FullScreenEditor::upload(int row) {
  if (!request_.upload_allowed) {
    if (!message_on_row(row, colour(4) + "Can not upload a file here!" + colour(0))) {
      return ended();
    }
    return std::nullopt;
  }
  const Answer answer = ask_on_row(row, "Upload file here? ");
  if (answer != Answer::kYes) return not_yes(answer);
  doc_.clear();
  terminal::clear_screen(board_, 1);
  return EditResult{.outcome = EditOutcome::kUpload};
}

}  // namespace tw::editor
