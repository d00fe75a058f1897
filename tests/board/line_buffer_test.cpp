// The lines a reply quotes.
#include "board/line_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tw::board {
namespace {

TEST(QuotableLines, FollowTheHeader) {
  // A text block: author, date, an empty line, a reply's Regarding line, the text, padding.
  std::string block =
      "JOHN  (#2)\rAug 05, 1992 03:07 PM\r\rRegarding:  [Hi]\r\rLine one  \r\r"
      "Line three\r";
  const std::string padded = block + std::string(200, ' ');
  EXPECT_EQ(quotable_lines(padded),
            (std::vector<std::string>{"Regarding:  [Hi]", "", "Line one", "", "Line three"}));
  // A message file: CR LF line ends and a last line without one.
  EXPECT_EQ(quotable_lines("A\r\nB\r\n\r\nText\r\nlast"),
            (std::vector<std::string>{"Text", "last"}));
  std::string many = "a\rb\r\r";
  for (int i = 0; i < 60; ++i)
    many += "x\r";
  EXPECT_EQ(quotable_lines(many).size(), 44u);
  EXPECT_TRUE(quotable_lines("no header end\r").empty());
}

}  // namespace
}  // namespace tw::board
