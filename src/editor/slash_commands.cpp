/*
 * Decides whether a line typed in the editor is a command or text. The lower-cased line, without
 * trailing blanks, is first looked up whole in a table of words, and only then read as "/q" with a
 * number, so "/q" and "/ql" never reach the number reading.
 */
#include "editor/slash_commands.h"

#include <array>
#include <string>
#include <utility>

#include "store/kit/fixed_text.h"
#include "store/kit/number_text.h"
#include "store/kit/text_case.h"

namespace tw::editor {

namespace {

constexpr size_t kMostQuoteDigits = 3;

// The commands that are a whole line by themselves.
constexpr std::array<std::pair<std::string_view, SlashCommand>, 17> kWords{{
    {"/q", SlashCommand::kQuoteList},
    {"/ql", SlashCommand::kQuoteList},
    {"/s", SlashCommand::kSave},
    {"/es", SlashCommand::kSave},
    {"/a", SlashCommand::kAbort},
    {"/abt", SlashCommand::kAbort},
    {"/c", SlashCommand::kColour},
    {"/clr", SlashCommand::kClear},
    {"/new", SlashCommand::kClear},
    {"/n", SlashCommand::kClear},
    {"/?", SlashCommand::kHelp},
    {"/help", SlashCommand::kHelp},
    {"/l", SlashCommand::kList},
    {"/li", SlashCommand::kList},
    {"/u", SlashCommand::kUpload},
    {"/upload", SlashCommand::kUpload},
    {"//upload", SlashCommand::kUpload},
}};

}  // namespace

std::optional<ParsedCommand> parse_slash_command(std::string_view line) {
  const std::string text = store::lcase(store::rtrim(line));
  if (!text.starts_with('/')) return std::nullopt;
  for (const auto& [word, command] : kWords) {
    if (text == word) return ParsedCommand{command};
  }
  // "/q" followed by a number, a blank between them allowed.
  if (!text.starts_with("/q")) return std::nullopt;
  // The search starts behind "/q", so "/q12" and "/q 12" both leave "12" as the number.
  const size_t digits = text.find_first_not_of(' ', 2);
  if (digits == std::string::npos) return std::nullopt;
  const std::string_view number = std::string_view(text).substr(digits);
  // More than three characters are refused before any parsing. Both refusals give a negative n,
  // and the line then counts as text: "/quote" is left with "uote" and is no command.
  const int32_t n = number.size() <= kMostQuoteDigits ? store::digits_value(number, 999) : -1;
  if (n < 0) return std::nullopt;
  return ParsedCommand{SlashCommand::kQuote, n};
}

}  // namespace tw::editor
