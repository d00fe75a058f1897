// Message texts as stored in a block and in a file, and taken apart again.
#include "store/messages/message_text.h"

#include <gtest/gtest.h>

#include "board/board.h"

namespace tw::msgbase {
namespace {

using Lines = std::vector<std::string>;

// Both stored forms come from one text: the block is padded with blanks to kTextBlockSize, the
// file goes through as_file_text. The first two lines become author and date; the rest, starting
// with the blank line before "Regarding:", is the body. The blanks after "First line." are gone
// when read.
TEST(MessageTextTest, ABlockAndAFileOfTheSameMessageReadAlike) {
  const std::string head = store::message_head(store::author_line("JOHN SMITH", 2),
                                               "Aug 05, 1992 03:07 PM", "[Old news]");
  EXPECT_EQ(head, "JOHN SMITH  (#2)\rAug 05, 1992 03:07 PM\r\rRegarding:  [Old news]\r\r");
  const std::string text = store::message_text(head, {"First line.   ", "", "Last."});
  std::string block = text;
  block.resize(store::kTextBlockSize, ' ');

  for (const store::MessageParts& parts :
       {store::parse_block(block), store::parse_file(store::as_file_text(text))}) {
    EXPECT_EQ(parts.author, "JOHN SMITH  (#2)");
    EXPECT_EQ(parts.date, "Aug 05, 1992 03:07 PM");
    EXPECT_EQ(parts.body, (Lines{"", "Regarding:  [Old news]", "", "First line.", "", "Last."}));
  }
}

TEST(MessageTextTest, GarbageWithoutLineEndsHasNoAuthorAndNoBody) {
  // With no carriage return in it, the block holds no finished line, so nothing can be taken as
  // author, date or body.
  const store::MessageParts parts = store::parse_block(std::string(store::kTextBlockSize, 'x'));
  EXPECT_EQ(parts.author, "");
  EXPECT_EQ(parts.date, "");
  EXPECT_TRUE(parts.body.empty());
}

TEST(MessageTextTest, FileLinesTakeEveryLineEnd) {
  EXPECT_EQ(store::file_lines("a\rb\r\nc\nd"), (Lines{"a", "b", "c", "d"}));
  // A CR LF pair is one line end, so two pairs give "a" and one empty line, with no third line
  // after them. What follows the last CR of a block is dropped as padding, while a file keeps its
  // unended last line.
  EXPECT_EQ(store::file_lines("a\r\n\r\n"), (Lines{"a", ""}));
  EXPECT_EQ(store::block_lines("a\rb\r  padding"), (Lines{"a", "b"}));
}

}  // namespace
}  // namespace tw::msgbase
