/*
 * Checks the two steps that turn response texts into a record file. parse_response_source reads
 * UTF-8 lines of a number and a text into a map of code page 437 strings and gathers an error for
 * each line it refuses; build_response_file lays such a map out as 99-byte records placed by
 * number. Both work on strings in memory, so the tests need no simulated PC and compare texts,
 * messages and offsets directly.
 */
#include "store/system/response_source.h"

#include <gtest/gtest.h>

namespace tw::store {
namespace {

TEST(ResponseSource, ReadsNumberedTextsWithCaretCodes) {
  const ResponseSource source = parse_response_source(
      "\xEF\xBB\xBF# a comment\r\n"
      "\n"
      "   # an indented comment\n"
      "335 ^C4Red^C0 and ^c2yellow^C0\r\n"
      "12 a caret: ^^, an escape: ^[, ^@ and ^_\n"
      "7\n"
      "8    leading blanks stay, trailing ones go   \n"
      "9 #not a comment\n"
      "10 \u2500\u2550\u2502 caf\u00e9 \u2591\n");
  // The streamed front() runs only when the check fails, so it is not called on an empty list.
  EXPECT_TRUE(source.errors.empty()) << source.errors.front();
  // The literals are split after \x03 because a hex escape would swallow the digit that follows.
  // The NUL is added as a char, since a plain literal converted to a string would end there. Of
  // the four blanks after the 8, one separates number and text and three belong to the text.
  const std::map<int, std::string> expected = {
      {335,
       "\x03"
       "4Red\x03"
       "0 and \x03"
       "2yellow\x03"
       "0"},
      {12, std::string("a caret: ^, an escape: \x1B, ") + '\0' + " and \x1F"},
      {7, ""},
      {8, "   leading blanks stay, trailing ones go"},
      {9, "#not a comment"},
      {10, "\xC4\xCD\xB3 caf\x82 \xB0"},  // code page 437 bytes
  };
  EXPECT_EQ(source.texts, expected);
}

TEST(ResponseSource, RefusesWhatCannotBeARecordAndNamesIt) {
  const std::string longest(99, 'x');
  const ResponseSource source = parse_response_source("1 " + longest + "\n" +   // fits exactly
                                                      "2 " + longest + "y\n" +  // one byte too many
                                                      "3 ^C1" + std::string(98, 'z') +
                                                      "\n" +  // the colour code counts as two
                                                      "4 dangling ^\n"
                                                      "5 ^1 is not a control\n"
                                                      "6 tab\there\n"
                                                      "1 again\n"
                                                      "0 zero\n"
                                                      "hello\n"
                                                      "77x\n");
  ASSERT_EQ(source.errors.size(), 9U);
  EXPECT_EQ(source.errors[0], "line 2: response 2: the text is 100 bytes long; a record holds 99");
  EXPECT_EQ(source.errors[1], "line 3: response 3: the text is 100 bytes long; a record holds 99");
  EXPECT_NE(source.errors[2].find("line 4: response 4: a ^ ends the text"), std::string::npos);
  EXPECT_NE(source.errors[3].find("line 5: response 5: ^1 is not a control byte"),
            std::string::npos);
  EXPECT_NE(source.errors[4].find("line 6: response 6: a raw control character U+0009"),
            std::string::npos);
  EXPECT_EQ(source.errors[5], "line 7: response 1: the number is given twice");
  EXPECT_NE(source.errors[6].find("line 8: response 0: numbers run from 1"), std::string::npos);
  EXPECT_NE(source.errors[7].find("line 9: expected a response number"), std::string::npos);
  EXPECT_NE(source.errors[8].find("line 10: expected a response number"), std::string::npos);
  EXPECT_EQ(source.texts.at(1), longest);
}

TEST(ResponseSource, RefusesCharactersThePcCannotShow) {
  // These four bytes are valid UTF-8, so the refusal comes from the code page and not from the
  // decoding.
  const ResponseSource source = parse_response_source("5 smile \xF0\x9F\x98\x80\n");
  ASSERT_EQ(source.errors.size(), 1U);
  EXPECT_EQ(source.errors[0], "line 1: response 5: U+1F600 has no code page 437 byte");
}

TEST(ResponseSource, RefusesBytesThatAreNotUtf8) {
  // In order: a lead byte without its continuation, a sequence cut short, an overlong form, a
  // surrogate, and a byte UTF-8 does not use.
  for (const char* bad : {"\xC3(", "\xE2\x94", "\xC0\xAF", "\xED\xA0\x80", "\xFF"}) {
    const ResponseSource source = parse_response_source(std::string("5 x") + bad + "\n");
    ASSERT_EQ(source.errors.size(), 1U);
    EXPECT_NE(source.errors[0].find("not valid UTF-8"), std::string::npos);
  }
}

TEST(ResponseFile, HoldsRecordsUpToTheHighestNumberAndAtLeast30000Bytes) {
  const std::string small = build_response_file({{1, "one"}, {3, "three"}});
  ASSERT_EQ(small.size(), 304U * 99);  // the fewest whole records that make 30000 bytes
  EXPECT_EQ(small.substr(0, 99), "one" + std::string(96, ' '));
  // Record 2 has no text but still takes its 99 blanks, or record 3 would not start at (3 - 1) *
  // 99 = 198.
  EXPECT_EQ(small.substr(99, 99), std::string(99, ' '));
  EXPECT_EQ(small.substr(198, 5), "three");
  EXPECT_EQ(small.substr(203), std::string(small.size() - 203, ' '));

  const std::string big = build_response_file({{400, "last"}});
  ASSERT_EQ(big.size(), 400U * 99);
  EXPECT_EQ(big.substr(399 * 99, 4), "last");
  EXPECT_EQ(build_response_file({}).size(), 304U * 99);
}

}  // namespace
}  // namespace tw::store
