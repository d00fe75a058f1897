#pragma once
// Taking a DOS command line apart: words split on blanks (double quotes group and are removed),
// the redirections >, >> and <, and the %-expansion of batch files. Pure functions on bytes.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::platform {

struct CommandWord {
  std::string raw;   // as written, quotes included (what a batch file gets as %1)
  std::string text;  // with the quotes removed (what a program gets)
};

struct ParsedCommand {
  std::vector<CommandWord> words;
  std::optional<std::string> input;   // < file
  std::optional<std::string> output;  // > file or >> file
  bool append = false;                // >>
  std::string rest;   // the raw text after the first word, without redirections or edge blanks
  std::string error;  // not empty when the line cannot be taken apart
};

// Parses one command. With lenient quotes an unclosed quote runs to the end of the line (what
// ECHO wants); otherwise it is an error.
[[nodiscard]] ParsedCommand parse_command(std::string_view line, bool lenient_quotes = false);

// The first word of a line (quotes removed) and the raw text after it, leading blanks skipped;
// for the commands that look at their words one by one (IF, REM, GOTO).
struct FirstWord {
  std::string word;  // quotes removed
  std::string raw;   // as written
  std::string_view rest;
};
[[nodiscard]] FirstWord take_word(std::string_view line);

// One pass of batch-file expansion: %% is %, %0 to %9 the parameters (empty past the last),
// %NAME% the variable NAME (upper-cased; empty when unset). What is put in is never expanded
// again. A % that starts none of these stays as it is.
[[nodiscard]] std::string expand_batch_line(std::string_view line,
                                            const std::vector<std::string>& parameters,
                                            const std::map<std::string, std::string>& variables);

[[nodiscard]] bool is_blank(char c);
[[nodiscard]] std::string_view trim(std::string_view text);

}  // namespace tw::platform
