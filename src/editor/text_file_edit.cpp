// The sysop edits a text file of the installation with the full-screen editor.
#include "editor/text_file_edit.h"

#include <algorithm>

#include "board/board.h"
#include "editor/editor.h"
#include "editor/line_flow.h"
#include "editor/text_forms.h"
#include "platform/dos/dos_files.h"
#include "platform/pc/pc.h"
#include "store/kit/fixed_text.h"
#include "store/kit/text_case.h"
#include "terminal/colour_codes.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "terminal/titles.h"

namespace tw::editor {

namespace {

using terminal::colour;

constexpr size_t kReadLimit = 32767;

bool proceed(board::Board& board, std::string_view question) {
  return terminal::ask_yes_no(board, question, terminal::Answer::kNo);
}

}  // namespace

std::optional<LoadedTextFile> load_text_file(platform::DosFileSystem& dos, std::string_view path) {
  if (!dos.try_resolve(path)) return std::nullopt;
  LoadedTextFile loaded;
  // A size of 0 returns before the file is opened. The result has no lines and no flags, which
  // edit_text_file takes as an empty document and not as a refusal.
  if (dos.file_size(path) == 0) return loaded;
  platform::DosFile file = dos.open(path, platform::OpenMode::kInput);
  while (std::optional<std::string> line = file.read_line(kReadLimit)) {
    // The test comes after a further line has been read, so a file of exactly 45 lines does not
    // set the flag. That extra line is dropped without being looked at for length or control
    // bytes.
    if (loaded.lines.size() == static_cast<size_t>(kMostLines)) {
      loaded.more_lines = true;
      break;
    }
    std::string shown = shown_form(*line);
    loaded.control_bytes = loaded.control_bytes || has_unshowable_bytes(*line);
    // The width is measured in the shown form, where a "|" takes two characters and a TAB up to
    // eight. A line of 40 pipes shows as 80 characters, is cut to 78 and is stored as 39 pipes.
    if (shown.size() > static_cast<size_t>(kLineWidth)) {
      loaded.long_lines = true;
      shown.resize(static_cast<size_t>(kLineWidth));
    }
    loaded.lines.push_back(stored_form(shown));
  }
  return loaded;
}

void save_text_file(platform::DosFileSystem& dos, std::string_view path,
                    std::span<const std::string> lines) {
  // The text is put together first, so the file is replaced in a single write. No lines at all
  // give an empty file.
  std::string bytes;
  for (const std::string& line : lines)
    bytes += store::rtrim(line) + "\r\n";
  dos.write_file_atomically(path, bytes);
}

void edit_text_file(board::Board& board, std::string_view path) {
  if (!uses_full_screen(board.user)) {
    terminal::boxed_title(board, "Whoops!  You must be using a full-screen editor for this.", 4, 0,
                          terminal::BoxStyle::kWhole);
    return;
  }
  const std::optional<LoadedTextFile> loaded = load_text_file(board.pc.dos(), path);
  if (!loaded) {
    terminal::new_line(board);
    terminal::print_line(board, colour(4) + "Can not edit " + std::string(path) +
                                    ": not a file name the board can use." + colour(0));
    return;
  }
  // The questions come before the editor opens and nothing has been written yet, so a "no" to one
  // of them leaves the file as it was.
  if (loaded->more_lines && !proceed(board, "Entire file not loaded.  Proceed anyway?")) return;
  if (loaded->long_lines &&
      !proceed(board, "Lines longer than 78 characters will be cut.  Proceed anyway?")) {
    return;
  }
  if (loaded->control_bytes &&
      !proceed(board, "Control characters in the file will be dropped.  Proceed anyway?")) {
    return;
  }
  if (board.call.ending()) return;

  const std::string title = store::lcase(path);
  const EditResult result = edit_document(board, {.title = title,
                                                  .label = kLabelTextFile,
                                                  .max_lines = kMostLines,
                                                  .document = loaded->lines});
  // The file is written only on this one outcome; any other way out of the editor leaves it
  // untouched.
  if (result.outcome != EditOutcome::kSaved) return;

  const std::vector<std::string>& lines = result.lines;
  // A failed write is told to the sysop and ends the edit here, so neither "Saved!" nor the
  // activity entry appears for it. Only the platform's RuntimeError is caught; other exceptions
  // pass on to the caller.
  try {
    save_text_file(board.pc.dos(), path, lines);
  } catch (const platform::RuntimeError&) {
    terminal::new_line(board);
    terminal::print_line(board, colour(4) + "Not saved!  " + std::string(path) +
                                    " could not be written." + colour(0));
    return;
  }
  terminal::print_line(board, colour(5) + "Saved!" + colour(0));
  board.activity.append("\r" + colour(4) + "FileEdit->" + std::string(path) + colour(0));
}

}  // namespace tw::editor
