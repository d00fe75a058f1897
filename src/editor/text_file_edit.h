#pragma once
// The parts of the sysop's text-file editing that work on the file itself.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tw::platform {
class DosFileSystem;
}

namespace tw::editor {

// A text file as read for the editor: at most 45 lines in the editor's shown-then-stored form
// (TABs as blanks, colour codes kept, cut to 78 characters), and what was left out or changed.
struct LoadedTextFile {
  std::vector<std::string> lines;
  bool more_lines = false;     // a 46th line exists
  bool long_lines = false;     // some line is longer than 78 characters
  bool control_bytes = false;  // some line holds control bytes the editor drops
};

// Reads the file by DOS path; a missing file reads as empty. Nothing when the path can not be
// used. Throws what the DOS file view throws for other failures.
[[nodiscard]] std::optional<LoadedTextFile> load_text_file(platform::DosFileSystem& dos,
                                                           std::string_view path);

// Writes the lines, each with CR LF, through a temporary file renamed over the old one, so a
// crash or a full disk leaves the old file whole.
void save_text_file(platform::DosFileSystem& dos, std::string_view path,
                    std::span<const std::string> lines);

}  // namespace tw::editor
