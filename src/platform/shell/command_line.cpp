/*
 * Splits a command line into words, redirections and remaining text, and fills in the % references
 * of batch lines. The interpreter expands a batch line first and takes the result apart
 * afterwards, so quotes, blanks and redirection signs that come from a parameter or variable count
 * as syntax. No state is kept between calls. The rest returned by take_word is a view into the
 * caller's text, which must outlive it.
 */
#include "platform/shell/command_line.h"

#include "platform/dos/dos_path.h"

namespace tw::platform {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && (is_blank(text.back()) || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

namespace {

// Reads one word at `i` (which is not blank): up to a blank or a redirection outside quotes.
// Returns false for an unclosed quote when quotes must balance.
bool read_word(std::string_view line, size_t& i, CommandWord& word, bool lenient) {
  bool quoted = false;
  while (i < line.size()) {
    const char c = line[i];
    // Outside quotes a>b ends the word at a; inside quotes it stays one word.
    if (!quoted && (is_blank(c) || c == '>' || c == '<')) break;
    word.raw += c;
    if (c == '"') {
      quoted = !quoted;
    } else {
      word.text += c;
    }
    ++i;
  }
  return !quoted || lenient;
}

}  // namespace

ParsedCommand parse_command(std::string_view line, bool lenient_quotes) {
  ParsedCommand out;
  std::string without_redirections;
  size_t first_word_end = std::string::npos;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (is_blank(c)) {
      without_redirections += c;
      ++i;
      continue;
    }
    if (c == '>' || c == '<') {
      // Only > can be doubled. In << the second sign stands where the file name should be and is
      // an error.
      const bool append = c == '>' && i + 1 < line.size() && line[i + 1] == '>';
      i += append ? 2 : 1;
      while (i < line.size() && is_blank(line[i]))
        ++i;
      CommandWord target;
      if (i >= line.size() || line[i] == '>' || line[i] == '<' ||
          !read_word(line, i, target, lenient_quotes) || target.text.empty()) {
        out.error = target.raw.empty() ? "Syntax error: a redirection without a file name"
                                       : "Syntax error: unbalanced quotes";
        return out;
      }
      if (c == '<') {
        out.input = target.text;
      } else {
        // A later redirection replaces an earlier one: > A > B keeps only B, and A is not created.
        out.output = target.text;
        out.append = append;
      }
      continue;
    }
    CommandWord word;
    const size_t start = i;
    if (!read_word(line, i, word, lenient_quotes)) {
      out.error = "Syntax error: unbalanced quotes";
      return out;
    }
    without_redirections.append(line.substr(start, i - start));
    // The position is counted in the text without redirections, so > OUT ECHO hi still gives "hi"
    // as the rest.
    if (out.words.empty()) first_word_end = without_redirections.size();
    out.words.push_back(std::move(word));
  }
  if (first_word_end != std::string::npos) {
    out.rest = std::string(trim(std::string_view(without_redirections).substr(first_word_end)));
  }
  return out;
}

FirstWord take_word(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && is_blank(line[i]))
    ++i;
  FirstWord out;
  bool quoted = false;
  // Redirection signs do not end a word here, unlike in read_word; they stay in the text for
  // parse_command to handle later.
  while (i < line.size() && (quoted || !is_blank(line[i]))) {
    out.raw += line[i];
    if (line[i] == '"') {
      quoted = !quoted;
    } else {
      out.word += line[i];
    }
    ++i;
  }
  while (i < line.size() && is_blank(line[i]))
    ++i;
  out.rest = line.substr(i);
  return out;
}

std::string expand_batch_line(std::string_view line, const std::vector<std::string>& parameters,
                              const std::map<std::string, std::string>& variables) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%' || i + 1 >= line.size()) {
      out += line[i];
      continue;
    }
    const char next = line[i + 1];
    if (next == '%') {
      out += '%';
      ++i;
    } else if (next >= '0' && next <= '9') {
      const auto n = static_cast<size_t>(next - '0');
      // One digit is taken, so %12 is %1 followed by a 2.
      if (n < parameters.size()) out += parameters[n];
      ++i;
    } else if (const size_t close = line.find('%', i + 1);
               close != std::string_view::npos && close > i + 1 &&
               line.substr(i + 1, close - i - 1).find_first_of(" \t") == std::string_view::npos) {
      const std::string name = dos_name::upper(line.substr(i + 1, close - i - 1));
      if (const auto it = variables.find(name); it != variables.end()) out += it->second;
      i = close;
    } else {
      // No name may contain a blank, so in "50% of %X%" the first % stays and %X% is still
      // expanded.
      out += '%';
    }
  }
  return out;
}

}  // namespace tw::platform
