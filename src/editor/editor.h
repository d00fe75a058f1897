#pragma once
// The editor entry: every piece of text a caller or the sysop composes (a message, a reply, a
// voting topic's elaboration, a letter, an edit of a message, a sysop's text file) goes through
// edit_document. It has two faces, chosen by the caller: the full-screen editor for an ANSI
// caller whose editor_mode is not 0 (editor_mode - 1 is its text colour, held to 0 to 6), the
// line editor for everyone else.
//
// The document travels in board.line_buffer (see board/line_buffer.h):
//   in   with a label holding "Edit", elements 1 to lines_in are loaded into the full-screen
//        editor and blanked; any other label starts an empty document. The line editor always
//        starts empty: editing existing text needs the full-screen editor, and the callers make
//        sure of that.
//   quote for a reply, the caller fills the quote buffer first (LineBuffer::set_quote with
//        quotable_lines of the replied-to text); otherwise LineBuffer::set_no_quote.
//   out  on kSaved, elements 1 to lines hold the document (trailing blanks removed, colour
//        codes as byte 3, each at most 79 visible characters); empty lines before the last line
//        with text are kept. Take them with board.line_buffer.take(result.lines).
//
// Carrier loss, the inactivity time-out, F10 and any other end of the call while editing give
// kNothing: nothing is saved, half or whole.
//
//   board.line_buffer.set_quote(board::quotable_lines(replied_text));
//   const editor::EditResult r = editor::edit_document(
//       board, {.title = title, .label = editor::kLabelMessage, .upload_allowed = true});
//   if (r.outcome == editor::EditOutcome::kSaved) store(board.line_buffer.take(r.lines));
//   else if (r.outcome == editor::EditOutcome::kUpload) run_the_message_upload();

#include <string_view>

namespace tw::board {
struct Board;
struct UserRecord;
}  // namespace tw::board

namespace tw::editor {

// The line limits callers pass.
inline constexpr int kMostLines = 45;         // messages, letters, text files
inline constexpr int kElaborationLines = 23;  // a voting topic's elaboration

// The labels shown after "For: " on the full-screen editor's status line. A label holding
// "Edit" loads the lines given.
inline constexpr std::string_view kLabelMessage = "Standard Message ";
inline constexpr std::string_view kLabelElaboration = "Vote Elaboration ";
inline constexpr std::string_view kLabelLetter = "Electronic Letter";
inline constexpr std::string_view kLabelMessageEdit = " Message Editing ";
inline constexpr std::string_view kLabelTextFile = "Text File Editing";

struct EditRequest {
  std::string_view title;  // shown on the full-screen editor's title row (first 47 characters)
  std::string_view label;
  int max_lines = kMostLines;  // 1 to 45
  // With a label holding "Edit": the number of lines in line_buffer elements 1 onward.
  int lines_in = 0;
  // Whether the caller may choose to upload a file instead of typing (the caller of the editor
  // applies its own size limit).
  bool upload_allowed = false;
};

enum class EditOutcome {
  kSaved,    // `lines` lines are in line_buffer elements 1 to lines
  kNothing,  // nothing entered, aborted, or the call is ending
  kUpload,   // the caller asked to upload a file instead; the document is empty
};

struct EditResult {
  EditOutcome outcome = EditOutcome::kNothing;
  int lines = 0;  // with kSaved: 1 to max_lines

  // The editor's result as a number: the lines saved, 0 for nothing, -1 for an upload.
  [[nodiscard]] int code() const {
    return outcome == EditOutcome::kSaved ? lines : outcome == EditOutcome::kUpload ? -1 : 0;
  }
};

// Whether edit_document gives this caller the full-screen editor (otherwise the line editor,
// which always starts empty and so can not edit existing text).
[[nodiscard]] bool uses_full_screen(const board::UserRecord& user);

// Runs the caller's editor until the document is saved, aborted, given up for an upload, or the
// call ends.
[[nodiscard]] EditResult edit_document(board::Board& board, const EditRequest& request);

// The sysop edits a text file of the installation (a bulletin, the new-user text, a door's batch
// file) by DOS path with the full-screen editor: at most 45 lines of 78 characters, colour codes
// shown as "|". The file is rewritten whole only when the edit is saved ("Saved!" and a
// "FileEdit->" entry in the activity log); an abort, an empty save or the end of the call leaves
// it untouched. A caller on the line editor is told a full-screen editor is needed.
void edit_text_file(board::Board& board, std::string_view path);

}  // namespace tw::editor
