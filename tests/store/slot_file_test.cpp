/*
 * Exercises a file made of a map of one-character marks followed by fixed-size text blocks. The
 * position helpers and SlotMap are tested on plain values, SlotFile on a file of the simulated PC.
 * Blocks and marks are written separately, so a caller has to do both for a slot to hold text and
 * count as used. After refused writes the whole file is compared with its earlier bytes.
 */
#include "store/kit/slot_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store_fixture.h"

namespace tw::store {
namespace {

using SlotFileTest = StoreTest;

constexpr const char* kMail = "C:\\TWBBS\\DATA\\MAIL.@SC";

TEST(SlotPosition, NamesOnlyTheFirstByteOfASlot) {
  // Positions count from 1 and the map fills the first 3780 bytes, so slot n starts at n * 3780 +
  // 1; slot 2 is at 7561.
  EXPECT_EQ(slot_position(1), 3781);
  EXPECT_EQ(slot_position(3780), 3780 * 3780 + 1);
  struct Case {
    int64_t position;
    int32_t slot;
  };
  // 1 and -3779 fit the formula for slots 0 and -1, and the last case fits slot 3781; all three
  // lie outside the map and give 0, as does a position inside a block.
  for (const Case& c :
       {Case{3781, 1}, Case{7561, 2}, Case{3780LL * 3780 + 1, 3780}, Case{0, 0}, Case{1, 0},
        Case{3780, 0}, Case{3782, 0}, Case{-3779, 0}, Case{3781LL * 3780 + 1, 0}})
    EXPECT_EQ(slot_of(c.position), c.slot) << c.position;
}

TEST(SlotMapTest, OnlyAZeroIsFreeAndAShortMapIsFreeBeyondItsEnd) {
  // The map is 13 characters long, so slot 14 is the first beyond its end. The x makes slot 2
  // neither free nor used, which keeps first_free from handing it out.
  const SlotMap map(std::string("1x0") + std::string(10, '1'));
  EXPECT_TRUE(map.is_used(1));
  EXPECT_FALSE(map.is_free(2));  // garbage keeps its slot
  EXPECT_FALSE(map.is_used(2));
  EXPECT_EQ(map.first_free(), 3);
  EXPECT_TRUE(map.is_free(14));
  EXPECT_TRUE(map.is_free(kSlotCount));
  EXPECT_EQ(map.mark(0), '0');
  EXPECT_EQ(map.mark(kSlotCount + 1), '0');

  SlotMap full(std::string(kSlotCount, '1'));
  // 0 means that no slot is free; it cannot be mistaken for a slot, since they count from 1.
  EXPECT_EQ(full.first_free(), 0);
  full.set(kSlotCount, false);
  EXPECT_EQ(full.first_free(), kSlotCount);
}

TEST_F(SlotFileTest, BlocksAndMarksAreWrittenInPlace) {
  platform::DosFile file = pc.dos().open(kMail, platform::OpenMode::kBinary);
  SlotFile slots(file);
  slots.write_fresh_map();
  EXPECT_EQ(pc.read_file(kMail), std::string(kSlotCount, '0'));
  EXPECT_EQ(slots.read_block(1), std::nullopt);  // the file ends before slot 1

  // Slot 2 goes first, so the file has to grow past slot 1, which is filled in afterwards.
  ASSERT_TRUE(slots.write_block(2, "second"));
  slots.mark(2, true);
  ASSERT_TRUE(slots.write_block(1, "first"));
  const std::string bytes = pc.read_file(kMail);
  ASSERT_EQ(bytes.size(), 3u * kTextBlockSize);
  // Slot 1 has its text but no mark, because write_block leaves the map alone. That is why
  // first_free still answers 1 below.
  EXPECT_EQ(bytes.substr(0, 3), "010");
  EXPECT_EQ(bytes.substr(3780, 5), "first");
  EXPECT_EQ(*slots.read_block(2), "second" + std::string(kTextBlockSize - 6, ' '));
  EXPECT_TRUE(slots.read_map().is_used(2));
  EXPECT_EQ(slots.read_map().first_free(), 1);

  // A text longer than a block is refused whole, and numbers outside the map write nothing.
  EXPECT_FALSE(slots.write_block(1, std::string(kTextBlockSize + 1, 'x')));
  EXPECT_FALSE(slots.write_block(0, "map"));
  EXPECT_FALSE(slots.write_block(kSlotCount + 1, "past"));
  slots.mark(0, true);
  EXPECT_EQ(pc.read_file(kMail), bytes);
}

TEST_F(SlotFileTest, RunsOfBlocksAreWrittenAndReadAsSingleBlocksAre) {
  platform::DosFile file = pc.dos().open(kMail, platform::OpenMode::kBinary);
  SlotFile slots(file);
  slots.write_fresh_map();
  // The empty text in the middle still takes a whole block of blanks, which keeps "five" in slot
  // 5.
  const std::vector<std::string_view> run = {"three", "", "five"};
  ASSERT_TRUE(slots.write_blocks(3, run));
  ASSERT_TRUE(slots.write_block(12, "twelve"));
  // The map and slots 1 to 12 make 13 blocks, although slots 6 to 11 were not written.
  EXPECT_EQ(pc.read_file(kMail).size(), 13u * kTextBlockSize);
  EXPECT_EQ(*slots.read_block(4), std::string(kTextBlockSize, ' '));
  EXPECT_EQ(*slots.read_block(5), "five" + std::string(kTextBlockSize - 4, ' '));

  // In the order asked, near and far slots alike; a slot outside the map or past the file's end
  // reads as nothing, as read_block does.
  const std::vector<int32_t> wanted = {12, 3, 5, 0, 40, kSlotCount + 1, 4, 3};
  const std::vector<std::optional<std::string>> blocks = slots.read_blocks(wanted);
  ASSERT_EQ(blocks.size(), wanted.size());
  // read_block serves as the reference for each answer, so results must keep the order asked,
  // including the repeated 3 and the empty answers for 0, 40 and the slot past the map.
  for (size_t i = 0; i < wanted.size(); ++i)
    EXPECT_EQ(blocks[i], slots.read_block(wanted[i])) << wanted[i];

  // A run is refused whole when a text does not fit or the run leaves the slots.
  const std::string before = pc.read_file(kMail);
  const std::string long_text(kTextBlockSize + 1, 'x');
  // "fits" would be fine alone in slot 7, so the unchanged file shows that the run is checked
  // before its first block is written.
  EXPECT_FALSE(slots.write_blocks(7, std::vector<std::string_view>{"fits", long_text}));
  EXPECT_FALSE(slots.write_blocks(kSlotCount, std::vector<std::string_view>{"last", "beyond"}));
  EXPECT_FALSE(slots.write_blocks(0, std::vector<std::string_view>{"map"}));
  EXPECT_EQ(pc.read_file(kMail), before);
}

}  // namespace
}  // namespace tw::store
