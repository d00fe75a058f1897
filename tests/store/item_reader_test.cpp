/*
 * Checks the text-item reader and writer, first on fixed inputs and then against each other.
 * ItemReader takes one item per call and moves past the comma or line end behind it, so tests that
 * read several items depend on the order of their calls. Input it refuses raises a RuntimeError,
 * whose number error_of hands back for comparison. The formatting tests fix the exact text of a
 * float, and the round trips show that written values read back equal.
 */
#include "store/kit/item_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "platform/core/runtime_error.h"

namespace tw::store {
namespace {

using platform::ErrorNumber;
using platform::RuntimeError;

std::vector<std::string> all_strings(std::string_view bytes) {
  ItemReader in(bytes);
  std::vector<std::string> items;
  while (!in.at_end())
    items.push_back(in.read_string());
  return items;
}

// Returns the number of the RuntimeError that `read` throws. ADD_FAILURE does not end the test, so
// something must still be returned: kIllegalFunctionCall, which no caller here expects, makes the
// comparison fail as well.
ErrorNumber error_of(const std::function<void()>& read) {
  try {
    read();
  } catch (const RuntimeError& e) {
    return e.number();
  }
  ADD_FAILURE() << "no error raised";
  return ErrorNumber::kIllegalFunctionCall;
}

TEST(ItemReader, SplitsStringsAtCommasAndEveryKindOfLineEnd) {
  using Items = std::vector<std::string>;
  // Blanks around a bare item are dropped but those inside quotes are kept. Within quotes a comma
  // or line end is plain text and a doubled quote stands for one.
  const std::vector<std::pair<std::string, Items>> cases = {
      {"a,b\r\nc", {"a", "b", "c"}},
      {"a\rb\nc\r\n", {"a", "b", "c"}},
      {"  spaced out  , x ", {"spaced out", "x"}},
      {"a,,b", {"a", "", "b"}},
      {"a, ,b", {"a", "", "b"}},
      {"\"with, comma\",\"  kept  \"", {"with, comma", "  kept  "}},
      {"\"\",\"\"", {"", ""}},
      {"\"say \"\"hi\"\"\",next", {"say \"hi\"", "next"}},
      {"\"two\r\nlines\"", {"two\r\nlines"}},
      {"\"closed\" junk,after", {"closed", "after"}},
      {"\"never closed", {"never closed"}},
      // A comma at the end of a line and an empty line make no items of their own.
      {"a,\r\n\r\nb", {"a", "b"}},
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(all_strings(bytes), expected) << bytes;
  }
}

TEST(ItemReader, ReadsNumbersWithSignAndBlanks) {
  ItemReader in(" 12 ,-7,+3,\"44\",,-32768\r\n2147483647, -2147483648");
  EXPECT_EQ(in.read_int16(), 12);
  EXPECT_EQ(in.read_int16(), -7);
  EXPECT_EQ(in.read_int16(), 3);
  EXPECT_EQ(in.read_int16(), 44);
  EXPECT_EQ(in.read_int16(), 0);  // the empty item between two commas
  EXPECT_EQ(in.read_int16(), -32768);
  EXPECT_EQ(in.read_int32(), 2147483647);
  EXPECT_EQ(in.read_int32(), -2147483648);
  EXPECT_TRUE(in.at_end());
}

TEST(ItemReader, RefusesNumbersItCannotHold) {
  // The flag picks read_int32 over read_int16. A whole number out of range is an overflow, even at
  // 500 digits. Blanks and line ends alone hold no item, so they run past the end, unlike the
  // empty item between two commas, which reads as 0.
  const std::vector<std::tuple<std::string, bool, ErrorNumber>> cases = {
      {"abc", false, ErrorNumber::kTypeMismatch},
      {"12x", false, ErrorNumber::kTypeMismatch},
      {"1 2", false, ErrorNumber::kTypeMismatch},
      {"1.5", false, ErrorNumber::kTypeMismatch},
      {"-", false, ErrorNumber::kTypeMismatch},
      {"32768", false, ErrorNumber::kOverflow},
      {"-32769", false, ErrorNumber::kOverflow},
      {"2147483648", true, ErrorNumber::kOverflow},
      {std::string(500, '9'), true, ErrorNumber::kOverflow},
      {"", false, ErrorNumber::kInputPastEndOfFile},
      {" \r\n\r\n  ", true, ErrorNumber::kInputPastEndOfFile},
  };
  for (const auto& [bytes, wide_item, error] : cases) {
    ItemReader in(bytes);
    const bool wide = wide_item;
    EXPECT_EQ(error_of([&] { wide ? (void)in.read_int32() : (void)in.read_int16(); }), error)
        << bytes;
  }
}

TEST(ItemReader, ReadsSingles) {
  // D works as an exponent letter like E. 1E-60 is too small for a float and becomes 0 without an
  // error, while 1E+40 below exceeds the maximum of about 3.4E+38 and overflows.
  const std::vector<std::pair<std::string, float>> cases = {
      {".5", 0.5F},     {"-.25", -0.25F},    {"3", 3.0F},    {"1.25", 1.25F},
      {"1E+20", 1e20F}, {"2.5D-3", 2.5e-3F}, {" +7 ", 7.0F}, {"1E-60", 0.0F},
  };
  for (const auto& [text, value] : cases) {
    ItemReader in(text);
    EXPECT_EQ(in.read_single(), value) << text;
  }
  ItemReader letters("1.2.3");
  EXPECT_EQ(error_of([&] { (void)letters.read_single(); }), ErrorNumber::kTypeMismatch);
  ItemReader huge("1E+40");
  EXPECT_EQ(error_of([&] { (void)huge.read_single(); }), ErrorNumber::kOverflow);
}

TEST(ItemReader, RefusesAHugeItemWithoutHoldingIt) {
  const std::string line(10 * 1024 * 1024, 'x');
  for (const std::string& bytes : {line, "\"" + line + "\"", "\"x\"" + line}) {
    ItemReader in(bytes);
    if (bytes.rfind("\"x\"", 0) == 0) {
      // Text after a closing quote is skipped, however long.
      EXPECT_EQ(in.read_string(), "x");
      continue;
    }
    EXPECT_EQ(error_of([&] { (void)in.read_string(); }), ErrorNumber::kOutOfStringSpace);
  }
  const std::string longest(ItemReader::kMaxItemLength, 'y');
  // An item of exactly kMaxItemLength is still accepted, and its comma is consumed, so z comes
  // next.
  const std::string bytes = longest + ",z";
  ItemReader fits(bytes);
  EXPECT_EQ(fits.read_string(), longest);
  EXPECT_EQ(fits.read_string(), "z");
}

TEST(ItemReader, ReportsWhereEachItemEnded) {
  ItemReader in("1,\"two\"\r\nrest");
  (void)in.read_int16();
  EXPECT_EQ(in.last_separator(), ItemReader::Separator::kComma);
  (void)in.read_string();
  EXPECT_EQ(in.last_separator(), ItemReader::Separator::kLineEnd);
  // One byte for the 1, one for the comma, five for the quoted word and two for CR LF: the whole
  // line end is passed together with the item.
  EXPECT_EQ(in.position(), 9U);
  (void)in.read_string();
  EXPECT_EQ(in.last_separator(), ItemReader::Separator::kEndOfData);
}

TEST(FormatSingle, WritesTheShortestFormWithoutALeadingZero) {
  // Negative zero loses its sign, and 0.1F gives the shortest text that reads back, not its exact
  // binary value.
  const std::vector<std::pair<float, std::string>> cases = {
      {0.5F, ".5"},         {1.25F, "1.25"},  {3.0F, "3"},
      {-0.25F, "-.25"},     {0.0F, "0"},      {-0.0F, "0"},
      {0.1F, ".1"},         {1e20F, "1E+20"}, {123456792.0F, "123456792"},
      {1.5e-7F, "1.5E-07"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(format_single(value), text) << value;
  }
}

TEST(FormatSingle, EveryValueReadsBackExactly) {
  std::mt19937 rng(1992);
  for (int i = 0; i < 20000; ++i) {
    // Raw bits reach floats of every magnitude, and the fixed seed repeats the same ones each run.
    // Infinities and NaN are passed over; a NaN would not even equal itself.
    const uint32_t bits = rng();
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    const std::string text = format_single(value);
    ItemReader in(text);
    const float back = in.read_single();
    EXPECT_EQ(back, value) << format_single(value);
  }
}

TEST(ItemWriter, WritesWhatTheReaderReadsBack) {
  ItemWriter out;
  out.write_string("a \"quoted\", name");
  out.write_int(-5);
  out.write_single(0.5F);
  out.end_line();
  // An empty string is written as a pair of quotes, because the reader makes no item of an empty
  // line.
  out.write_string("");
  out.end_line();
  EXPECT_EQ(out.text(), "\"a \"\"quoted\"\", name\",-5,.5\r\n\"\"\r\n");
  ItemReader in(out.text());
  EXPECT_EQ(in.read_string(), "a \"quoted\", name");
  EXPECT_EQ(in.read_int16(), -5);
  EXPECT_EQ(in.read_single(), 0.5F);
  EXPECT_EQ(in.read_string(), "");
  EXPECT_TRUE(in.at_end());
}

}  // namespace
}  // namespace tw::store
