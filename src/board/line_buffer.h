#pragma once
// LineBuffer: the shared store of 120-character lines (elements 0 to 45) that carries a document
// into and out of the editor. Elements 1 to n hold the document; the same array is the quote
// buffer of a reply: element 1 holds the number of quotable lines as decimal text ("0" or blank
// when there are none), elements 2 to count + 1 the lines. It lives on the Board, so the end of a
// call, which throws the Board away, blanks it.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/kit/fixed_text.h"

namespace tw::board {

class LineBuffer {
 public:
  static constexpr int kLast = 45;  // elements 0 to 45
  static constexpr size_t kWidth = 120;
  static constexpr int kMostQuoteLines = kLast - 1;  // elements 2 to 45

  // Element n (0 to 45) with trailing blanks removed; empty outside that range.
  [[nodiscard]] std::string line(int n) const;
  // Element n becomes the text, cut to 120 characters; nothing outside 0 to 45.
  void set(int n, std::string_view text);
  void blank(int n) { set(n, ""); }
  void blank_all();
  // Elements 1 to n (trailing blanks removed), blanking them: how a caller takes the lines the
  // editor saved.
  [[nodiscard]] std::vector<std::string> take(int n);

  // The quote buffer: the count in element 1 (0 when blank or not a number, at most 44) and
  // quote line k (1-based) in element k + 1.
  [[nodiscard]] int quote_count() const;
  [[nodiscard]] std::string quote_line(int k) const;
  // Element 1 becomes the count and elements 2 onward the lines (at most 44 of them).
  void set_quote(std::span<const std::string> lines);
  // Nothing to quote (an uploaded message or letter, a voting topic): the count "0".
  void set_no_quote() { set(1, "0"); }

 private:
  std::array<FixedText<kWidth>, kLast + 1> elements_;
};

// The lines of a message or letter that a reply quotes: everything after the first empty line
// (the author and date lines end there), the lines separated by CR (an LF after it is dropped),
// trailing blanks removed, without the blank padding of a text block after its last line, at
// most 44.
[[nodiscard]] std::vector<std::string> quotable_lines(std::string_view text);

}  // namespace tw::board
