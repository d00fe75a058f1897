// The item kit: a text-item format lists its items once, and reading and writing both follow it.
#include "store/kit/item_layout.h"

#include <gtest/gtest.h>

namespace tw::store {
namespace {

using platform::ErrorNumber;
using platform::RuntimeError;

struct Pair {
  std::string key;
  int16_t value = 0;
  bool operator==(const Pair&) const = default;
};

// An item of every kind.
struct Sample {
  std::string name;
  int16_t small = 0;
  int32_t large = 0;
  float factor = 0;
  std::array<int16_t, 3> row{};
  std::vector<Pair> pairs;
  bool operator==(const Sample&) const = default;
};

constexpr auto kSampleItems =
    item_layout(item(&Sample::name), item(&Sample::small), line_end(),  //
                item(&Sample::large), item(&Sample::factor), reserved(2), line_end(),
                item(&Sample::row), line_end(),  //
                list(&Sample::pairs, "pair", item(&Pair::key), item(&Pair::value), line_end()));

TEST(ItemLayout, WritesTheItemsInTheirLinesAndReadsThemBack) {
  const Sample s{"Joe \"Hat\", Jr.", -7, 70000, .25F, {1, 2, 3}, {{"a", 1}, {"b,c", -2}}};
  const std::string text = write_items(kSampleItems, s);
  EXPECT_EQ(text,
            "\"Joe \"\"Hat\"\", Jr.\",-7\r\n"
            "70000,.25,0,0\r\n"
            "1,2,3\r\n"
            "2\r\n"
            "\"a\",1\r\n"
            "\"b,c\",-2\r\n");
  ItemReader in(text);
  Sample back;
  read_items(in, kSampleItems, back);
  EXPECT_EQ(back, s);
  EXPECT_TRUE(in.at_end());

  // Reserved items are read whatever they hold; an empty list is its count alone.
  ItemReader edited("Ann,1\r\n2,3,99,-99\r\n4,5,6\r\n0\r\n");
  read_items(edited, kSampleItems, back);
  EXPECT_EQ(back, (Sample{"Ann", 1, 2, 3, {4, 5, 6}, {}}));
}

TEST(ItemLayout, ANegativeCountIsAnErrorThatNamesTheList) {
  ItemReader in("A,1\r\n2,3,0,0\r\n4,5,6\r\n-1\r\n");
  Sample s;
  try {
    read_items(in, kSampleItems, s);
    ADD_FAILURE() << "read a negative count";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), ErrorNumber::kIllegalFunctionCall);
    EXPECT_NE(std::string(e.what()).find("the pair count is negative (-1)"), std::string::npos);
  }
}

TEST(ItemLayout, ByLineEveryLineOfTheFileIsALineOfTheLayout) {
  constexpr auto kTwoLines =
      item_layout(item(&Pair::value), item(&Pair::key), line_end(), item(&Pair::key), line_end());
  const struct {
    const char* text;
    bool as_laid_out;
  } cases[] = {
      {"1,\"a\"\r\n\"b\"\r\n", true},
      {"1,\"a\"\r\n\"b\"", true},          // the file may end without its last line end
      {"1,\"a\"\n\"b\"\n", true},          // any line end
      {"1\r\n\"a\"\r\n\"b\"\r\n", false},  // a line ended early
      {"1,\"a\",\"b\"\r\n", false},        // two lines run together
      {"1,\"a\"\r\n\"b\",\"c\"\r\n", false},
  };
  for (const auto& c : cases) {
    ItemReader in(c.text);
    Pair p;
    EXPECT_EQ(read_items_by_line(in, kTwoLines, p), c.as_laid_out) << c.text;
  }
}

}  // namespace
}  // namespace tw::store
