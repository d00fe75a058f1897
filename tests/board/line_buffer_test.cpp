// The editor's line store and the quote buffer a reply fills.
#include "board/line_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tw::board {
namespace {

TEST(LineBuffer, ElementsAreFixedWidthAndTakenOnce) {
  LineBuffer buffer;
  buffer.set(1, "first  ");
  buffer.set(2, std::string(130, 'x'));
  buffer.set(46, "outside");
  EXPECT_EQ(buffer.line(1), "first");
  EXPECT_EQ(buffer.line(2), std::string(120, 'x'));
  EXPECT_EQ(buffer.line(46), "");
  EXPECT_EQ(buffer.take(3), (std::vector<std::string>{"first", std::string(120, 'x'), ""}));
  EXPECT_EQ(buffer.line(1), "");
  EXPECT_EQ(buffer.line(2), "");
}

TEST(LineBuffer, TheQuoteBufferCountsInElementOne) {
  LineBuffer buffer;
  EXPECT_EQ(buffer.quote_count(), 0) << "blank";
  buffer.set_quote(std::vector<std::string>(50, "q"));
  EXPECT_EQ(buffer.quote_count(), 44);
  EXPECT_EQ(buffer.line(1), "44");
  EXPECT_EQ(buffer.quote_line(44), "q");
  EXPECT_EQ(buffer.quote_line(45), "");
  buffer.set(1, " 3");
  EXPECT_EQ(buffer.quote_count(), 3) << "a leading blank, as the board writes numbers";
  buffer.set(1, "many");
  EXPECT_EQ(buffer.quote_count(), 0);
  buffer.set(1, "99");
  EXPECT_EQ(buffer.quote_count(), 44);
  buffer.set_no_quote();
  EXPECT_EQ(buffer.line(1), "0");
}

TEST(LineBuffer, QuotableLinesFollowTheHeader) {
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
