/*
 * Splits a message or letter at its CRs and collects the lines a reply may quote, once the header
 * has been passed.
 */
#include "board/line_buffer.h"

#include "store/kit/fixed_text.h"

namespace tw::board {

std::vector<std::string> quotable_lines(std::string_view text) {
  std::vector<std::string> lines;
  bool past_header = false;
  size_t start = 0;
  while (start < text.size() && lines.size() < static_cast<size_t>(kMostQuoteLines)) {
    const size_t cr = text.find('\r', start);
    const bool last = cr == std::string_view::npos;
    // Trimming comes before the empty tests, so a line of blanks alone also ends the header. Later
    // empty lines are quoted like others.
    std::string line = store::rtrim(text.substr(start, last ? std::string_view::npos : cr - start));
    if (last && line.empty()) break;  // the padding after the last line
    if (past_header) {
      lines.push_back(std::move(line));
    } else if (line.empty()) {
      past_header = true;
    }
    if (last) break;
    start = cr + 1;
    if (start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

}  // namespace tw::board
