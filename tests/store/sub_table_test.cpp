// SUBDATA.@SC: its repairs at opening, and subs inserted and removed.
#include "store/messages/sub_table.h"
#include "board/store_access.h"

#include <gtest/gtest.h>

#include "msgbase/msgbase_fixture.h"
#include "store/system/system_counters.h"

namespace tw::msgbase {
namespace {

using SubTableTest = MessageBaseTest;

// Reads the counters back from the file and not from board.counters, so a test sees whether a
// change was really saved.
store::SystemCounters saved_counters(testing::TestPc& pc) {
  return store::parse_system_counters(pc.read_file("C:\\TWBBS\\BBSDATA.@SC"));
}

TEST_F(SubTableTest, AnEmptyFileBecomesTheCountOfNewSubs) {
  test_pc.write_file(kSubData, "");
  board.counters.sub_count = 3;
  // Numbering starts from this counter: from 0, the three new records get absolute numbers 1, 2
  // and 3, which also go into their names and title files.
  board.counters.sub_id_counter = 0;
  const store::SubTable table(stores(board));
  EXPECT_TRUE(table.repair().filled);
  ASSERT_EQ(test_pc.read_file(kSubData).size(), 3u * 128);
  for (int n = 1; n <= 3; ++n) {
    const store::SubRecord r = sub_on_disk(n);
    EXPECT_EQ(r.abs_number, n);
    EXPECT_EQ(r.name.trimmed(), "An Awesome Sub Board! (ABSSub=" + std::to_string(n) + ")");
    EXPECT_EQ(r.title_file.trimmed(), "TTL." + std::to_string(n));
  }
  EXPECT_EQ(board.counters.sub_id_counter, 3);
  EXPECT_EQ(saved_counters(test_pc).sub_id_counter, 3) << "saved before the records are used";
}

TEST_F(SubTableTest, AFileShorterThanTheCountLowersTheCount) {
  make_subs(2);
  // The count claims five subs where the file has two; the file wins, and the lowered count must
  // reach the disk as well.
  board.counters.sub_count = 5;
  const store::SubTable table(stores(board));
  EXPECT_TRUE(table.repair().lowered);
  EXPECT_EQ(table.total(), 2);
  EXPECT_EQ(saved_counters(test_pc).sub_count, 2);
  EXPECT_EQ(table.read_all().size(), 2u);
}

TEST_F(SubTableTest, InsertTakesTheNextAbsoluteNumberAndRemoveKeepsTheOthersInOrder) {
  make_subs(3);
  store::SubTable table(stores(board));
  // insert_after takes a position and returns the new record's position, not its absolute number.
  // The new sub gets absolute number 4 at position 2, giving 1, 4, 2, 3; the next gets 5 at the
  // end.
  EXPECT_EQ(table.insert_after(1), 2);
  EXPECT_EQ(table.insert_after(4), 5) << "after the last";
  std::vector<int> order;
  for (const store::SubRecord& r : table.read_all())
    order.push_back(r.abs_number);
  EXPECT_EQ(order, (std::vector<int>{1, 4, 2, 3, 5}));
  EXPECT_EQ(saved_counters(test_pc).sub_count, 5);
  EXPECT_EQ(saved_counters(test_pc).sub_id_counter, 5);

  table.remove(2);
  // Positions have moved up after the first removal: 1, 2, 3, 5 are left, so position 4 is now the
  // sub with absolute number 5.
  table.remove(4);  // the last
  order.clear();
  for (const store::SubRecord& r : table.read_all())
    order.push_back(r.abs_number);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(saved_counters(test_pc).sub_count, 3);
  EXPECT_EQ(saved_counters(test_pc).sub_id_counter, 5) << "numbers are never handed out again";
  EXPECT_EQ(table.insert_after(3), 4);
  // Position 4 is used again, but the absolute number goes on from the counter, 5, to 6.
  EXPECT_EQ(table.read(4).abs_number, 6);
}

// A title file carries the absolute number as its extension, as in TTL.3, and a DOS extension has
// room for three characters. Once the counter has reached the last number, insert_after returns 0
// and adds no record.
TEST_F(SubTableTest, AbsoluteNumbersStopWhereTheFileNamesWouldOutgrowDos) {
  make_subs(1);
  board.counters.sub_id_counter = store::kLastAbsNumber;
  store::SubTable table(stores(board));
  EXPECT_EQ(table.insert_after(1), 0);
  EXPECT_EQ(table.total(), 1);
}

}  // namespace
}  // namespace tw::msgbase
