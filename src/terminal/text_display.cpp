/*
 * Sends a text file to the caller line by line through the pager, either with its colour codes
 * processed or raw. The file is opened first, then its name and first byte decide the mode, and
 * the loop runs until the file, the viewer or the call ends. After a raw file the colours and the
 * status display are put back.
 */
#include "terminal/text_display.h"

#include <optional>
#include <string>

#include "board/board.h"
#include "platform/core/runtime_error.h"
#include "platform/pc/pc.h"
#include "store/kit/text_case.h"
#include "terminal/colour_codes.h"
#include "terminal/output.h"
#include "terminal/pager.h"

namespace tw::terminal {

namespace {

bool has_plain_extension(const std::string& path) {
  // Keeps size() - 3 from wrapping around for names shorter than an extension.
  if (path.size() < 3) return false;
  const std::string_view last = std::string_view(path).substr(path.size() - 3);
  return last == "ASC" || last == "TXT" || last == "@SC";
}

// The file opened for reading, when it exists and is not empty. Looking does not create it, and a
// name the DOS view refuses (a bad name, a drive that is not there) counts as missing.
std::optional<platform::DosFile> open_existing(platform::DosFileSystem& dos,
                                               const std::string& path) {
  try {
    if (dos.file_size(path) == 0) return std::nullopt;
    platform::DosFile file = dos.open(path, platform::OpenMode::kInput);
    if (file.length() == 0) return std::nullopt;
    return file;
  } catch (const platform::RuntimeError&) {
    return std::nullopt;
  }
}

}  // namespace

void show_file(board::Board& board, std::string_view path, int16_t abort_flag) {
  if (board.call.ending()) return;
  // The extension test compares upper-case letters only, so the name must be upper-cased before
  // it.
  const std::string name = store::ucase(path);
  new_line(board);
  std::optional<platform::DosFile> file = open_existing(board.pc.dos(), name);
  if (!file) {
    print_line(board, colour(0) + "Filename '" + name + "' not found!");
    return;
  }
  // open_existing has ruled out an empty file, so there is a first byte to look at.
  const bool raw =
      !has_plain_extension(name) && file->read_at(0, 1) != std::string(1, kColourCodeLead);

  int16_t counter = 1;
  while (counter >= 0 && !board.call.ending()) {
    const std::optional<std::string> line = file->read_line();
    if (!line) break;
    paged_line(board, *line, abort_flag, raw, counter);
  }
  file->close();
  // Raw output can leave any colour behind, so both the caller's colour and the local console's
  // attributes are reset. An abort passes through here too, because the loop only stops and does
  // not return.
  if (raw) {
    print_text(board, colour(0));
    board.pc.cons().write("\x1b[0m");
    if (board.redraw_status) board.redraw_status(board);
    new_line(board);
  }
}

void show_named_file(board::Board& board, std::string_view base_name) {
  // No separator is added, so text_directory has to end with its own.
  const std::string path = board.config.text_directory + std::string(base_name) +
                           (board.user.ansi != 0 ? ".ANS" : ".ASC");
  show_file(board, path, 2);
}

}  // namespace tw::terminal
