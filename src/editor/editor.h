#pragma once
// The editor entry: every piece of text a caller or the sysop composes (a message, a reply, a
// voting topic's elaboration, a letter, an edit of a message, a sysop's text file) goes through
// edit_document. It has two faces, chosen by the caller: the full-screen editor for an ANSI
// caller whose editor_mode is not 0 (editor_mode - 1 is its text colour, held to 0 to 6), the
// line editor for everyone else.
//
// The document goes in and out as values:
//   in   EditRequest::document, loaded into the full-screen editor; without one the document
//        starts empty. The line editor always starts empty: editing existing text needs the
//        full-screen editor, and the callers make sure of that.
//   quote for a reply, EditRequest::quotes holds quotable_lines of the replied-to text.
//   out  on kSaved, EditResult::lines holds the document (trailing blanks removed, colour codes
//        as byte 3, each at most 79 visible characters); empty lines before the last line with
//        text are kept.
//
// Carrier loss, the inactivity time-out, F10 and any other end of the call while editing give
// kNothing: nothing is saved, half or whole.
//
//   const std::vector<std::string> quotes = board::quotable_lines(replied_text);
//   const editor::EditResult r = editor::edit_document(
//       board, {.title = title, .label = editor::kLabelMessage, .quotes = quotes,
//               .upload_allowed = true});
//   if (r.outcome == editor::EditOutcome::kSaved) store(r.lines);
//   else if (r.outcome == editor::EditOutcome::kUpload) run_the_message_upload();

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/line_buffer.h"
#include "store/kit/fixed_text.h"

namespace tw::board {
struct Board;
}  // namespace tw::board
namespace tw::store {
struct UserRecord;
}  // namespace tw::store

namespace tw::editor {

// A saved or quoted line is cut to this many bytes.
inline constexpr size_t kStoredLineWidth = 120;

// The line limits callers pass.
inline constexpr int kMostLines = 45;         // messages, letters, text files
inline constexpr int kElaborationLines = 23;  // a voting topic's elaboration

// The labels shown after "For: " on the full-screen editor's status line.
inline constexpr std::string_view kLabelMessage = "Standard Message ";
inline constexpr std::string_view kLabelElaboration = "Vote Elaboration ";
inline constexpr std::string_view kLabelLetter = "Electronic Letter";
inline constexpr std::string_view kLabelMessageEdit = " Message Editing ";
inline constexpr std::string_view kLabelTextFile = "Text File Editing";

struct EditRequest {
  std::string_view title;  // shown on the full-screen editor's title row (first 47 characters)
  std::string_view label;
  int max_lines = kMostLines;  // 1 to 45
  // The text to change (a message being edited, a sysop's text file), one stored line each;
  // empty for a new document.
  std::span<const std::string> document = {};
  // The lines a reply may quote (the first kMostQuoteLines of them); empty for none.
  std::span<const std::string> quotes = {};
  // Whether the caller may choose to upload a file instead of typing (the caller of the editor
  // applies its own size limit).
  bool upload_allowed = false;

  [[nodiscard]] int quote_count() const {
    return static_cast<int>(std::min(quotes.size(), static_cast<size_t>(board::kMostQuoteLines)));
  }
  // Quote line k (1-based), cut to kStoredLineWidth, trailing blanks removed; empty outside
  // 1 to quote_count().
  [[nodiscard]] std::string quote_line(int k) const {
    if (k < 1 || k > quote_count()) return {};
    return store::rtrim(
        std::string_view(quotes[static_cast<size_t>(k) - 1]).substr(0, kStoredLineWidth));
  }
};

enum class EditOutcome {
  kSaved,    // the document is in `lines`
  kNothing,  // nothing entered, aborted, or the call is ending
  kUpload,   // the caller asked to upload a file instead; the document is empty
};

struct EditResult {
  EditOutcome outcome = EditOutcome::kNothing;
  std::vector<std::string> lines = {};  // with kSaved: 1 to max_lines of them

  // The editor's result as a number: the lines saved, 0 for nothing, -1 for an upload.
  [[nodiscard]] int code() const {
    return outcome == EditOutcome::kSaved    ? static_cast<int>(lines.size())
           : outcome == EditOutcome::kUpload ? -1
                                             : 0;
  }
};

// Whether edit_document gives this caller the full-screen editor (otherwise the line editor,
// which always starts empty and so can not edit existing text).
[[nodiscard]] bool uses_full_screen(const store::UserRecord& user);

// A line as it is saved: cut to kStoredLineWidth, trailing blanks removed.
[[nodiscard]] inline std::string saved_line(std::string_view line) {
  return store::rtrim(line.substr(0, kStoredLineWidth));
}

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
