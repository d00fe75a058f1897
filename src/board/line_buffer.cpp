/*
 * Holds the lines passed to and from the editor in one fixed array, with a reply's quote laid over
 * the same elements. The quote members go through line and set, which ignore an element number out
 * of range. quotable_lines makes lines that set_quote can store. Since set_quote writes from
 * element 1, a document still held there has to be taken first.
 */
#include "board/line_buffer.h"

#include <algorithm>

namespace tw::board {

std::string LineBuffer::line(int n) const {
  if (n < 0 || n > kLast) return {};
  return elements_[static_cast<size_t>(n)].trimmed();
}

void LineBuffer::set(int n, std::string_view text) {
  if (n < 0 || n > kLast) return;
  elements_[static_cast<size_t>(n)] = text;
}

void LineBuffer::blank_all() {
  for (auto& element : elements_)
    element = "";
}

std::vector<std::string> LineBuffer::take(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= std::min(n, kLast); ++i) {
    lines.push_back(line(i));
    blank(i);
  }
  return lines;
}

int LineBuffer::quote_count() const {
  // The count as the board's VAL reads it: leading blanks, then digits.
  const std::string text = line(1);
  size_t i = text.find_first_not_of(' ');
  int count = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    count = count * 10 + (text[i] - '0');
    // Leaving at 44 also keeps a long run of digits from overflowing the int.
    if (count > kMostQuoteLines) return kMostQuoteLines;
  }
  return count;
}

std::string LineBuffer::quote_line(int k) const {
  if (k < 1 || k > kMostQuoteLines) return {};
  return line(k + 1);
}

void LineBuffer::set_quote(std::span<const std::string> lines) {
  // With 50 lines element 1 becomes "44" and the last six are dropped; elements after the quote
  // keep their old text, so readers must stop at the count.
  const size_t count = std::min(lines.size(), static_cast<size_t>(kMostQuoteLines));
  set(1, std::to_string(count));
  for (size_t i = 0; i < count; ++i)
    set(static_cast<int>(i) + 2, lines[i]);
}

std::vector<std::string> quotable_lines(std::string_view text) {
  std::vector<std::string> lines;
  bool past_header = false;
  size_t start = 0;
  while (start < text.size() && lines.size() < static_cast<size_t>(LineBuffer::kMostQuoteLines)) {
    const size_t cr = text.find('\r', start);
    const bool last = cr == std::string_view::npos;
    std::string line = rtrim(text.substr(start, last ? std::string_view::npos : cr - start));
    if (last && line.empty()) break;  // the padding after the last line
    // The empty line itself is not kept: "A\rB\r\rHi\r" gives just "Hi".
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
