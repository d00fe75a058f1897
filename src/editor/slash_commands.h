#pragma once
// The full-screen editor's commands: a whole line, ended with ENTER, compared in lower case.

#include <optional>
#include <string_view>

namespace tw::editor {

enum class SlashCommand {
  kQuote,      // "/q" and a number: that quote line in place of the command
  kQuoteList,  // "/ql", "/q"
  kSave,       // "/s", "/es"
  kAbort,      // "/a", "/abt"
  kColour,     // "/c"
  kClear,      // "/clr", "/new", "/n"
  kHelp,       // "/?", "/help"
  kList,       // "/l", "/li"
  kUpload,     // "/u", "/upload", "//upload"
};

struct ParsedCommand {
  SlashCommand command;
  int number = 0;  // with kQuote
  bool operator==(const ParsedCommand&) const = default;
};

// The command a line holds (trailing blanks aside), or nothing for a line of text.
[[nodiscard]] std::optional<ParsedCommand> parse_slash_command(std::string_view line);

}  // namespace tw::editor
