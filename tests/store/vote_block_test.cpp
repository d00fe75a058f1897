// The voting topic's block: categories, counts, the vote bytes and the elaboration.
#include "store/messages/vote_block.h"

#include <gtest/gtest.h>

#include "board/board.h"

namespace tw::msgbase {
namespace {

// Names only categories 1 and 9 of nine, which lets the tests check both ends of the category
// table.
store::VoteBlock topic() {
  store::VoteBlock v = store::VoteBlock::create("JOHN SMITH  (#2)", "Aug 05, 1992 03:07 PM");
  v.set_category(1, "Yes");
  v.set_category(9, "No");
  v.set_categories(9);
  return v;
}

TEST(VoteBlockTest, FieldsAtTheirBytes) {
  store::VoteBlock v = topic();
  v.set_votes(1, 1);
  v.set_vote(2, '1');
  const std::string& b = v.bytes();
  ASSERT_EQ(b.size(), store::kTextBlockSize);
  EXPECT_EQ(b.substr(0, 16), "JOHN SMITH  (#2)");
  EXPECT_EQ(b.substr(40, 21), "Aug 05, 1992 03:07 PM");
  EXPECT_EQ(b.substr(70, 6), "900001");
  // Category n starts at index 76 + 50 * (n - 1), with its five vote digits 45 further on, which
  // puts category 9 at 476. Account n has its vote byte at index 548 + n.
  EXPECT_EQ(b.substr(76, 3), "Yes");     // category 1 at byte 77
  EXPECT_EQ(b.substr(121, 5), "00001");  // its votes at 122
  EXPECT_EQ(b.substr(476, 2), "No");     // category 9 at 477
  EXPECT_EQ(b[550], '1');                // account 2 at byte 551
  EXPECT_EQ(b.substr(1799, 3), "*-*");   // no elaboration
  EXPECT_FALSE(v.has_elaboration());
}

TEST(VoteBlockTest, VotesCountOnceAndOnlyForAccountsWithAVoteByte) {
  store::VoteBlock v = topic();
  EXPECT_TRUE(v.cast(5, 9));
  EXPECT_FALSE(v.cast(5, 1)) << "a second vote";
  // The total reads 2 after a single vote while category 9 reads 1, so the total is not simply the
  // sum of the category counts.
  EXPECT_EQ(v.total(), 2);
  EXPECT_EQ(v.votes(9), 1);
  EXPECT_TRUE(v.cast(1249, 1));
  const std::string before = v.bytes();
  // Account 1249 has the last vote byte, at index 1797. Account 1250 would fall on 1798, where the
  // elaboration's mark stands, so cast() refuses it and set_vote() leaves the block alone.
  EXPECT_FALSE(store::VoteBlock::can_vote(1250));
  EXPECT_FALSE(v.cast(1250, 1));
  v.set_vote(1250, '1');
  v.set_vote(-3, '1');
  EXPECT_EQ(v.bytes(), before) << "no byte past the vote field";
  EXPECT_FALSE(v.cast(7, 10));
}

TEST(VoteBlockTest, DamagedDigitsReadAsWhatTheyBeginWith) {
  std::string b = topic().bytes();
  // The first character is the category count and the other five are the total: "x" reads as 0,
  // and "12z45" stops at the z and reads as 12.
  b.replace(70, 6, "x12z45");
  const store::VoteBlock v(b);
  EXPECT_EQ(v.categories(), 0) << "a topic without a category count takes no votes";
  EXPECT_EQ(v.total(), 12);
  store::VoteBlock w(b);
  EXPECT_FALSE(w.cast(3, 1));
}

TEST(VoteBlockTest, CountsStopAtFiveDigitsAndSharesNeverDivideByZero) {
  store::VoteBlock v = topic();
  v.set_total(store::kMostVotes);
  v.set_votes(1, store::kMostVotes);
  // At the limit the vote is still accepted and only the total stands still, since a sixth digit
  // would run into the name of category 1.
  EXPECT_TRUE(v.cast(3, 1));
  EXPECT_EQ(v.total(), store::kMostVotes);
  EXPECT_EQ(v.bytes().substr(71, 5), "99999");
  EXPECT_EQ(store::percent(1, 0), 0);
  // The share is cut, not rounded: 32.7 gives 32.
  EXPECT_EQ(store::percent(327, 1000), 32);
  EXPECT_EQ(store::percent(99999, 99999), 100);
  EXPECT_EQ(store::percent(2000000000, 2000000000), 100) << "no overflow";
}

TEST(VoteBlockTest, TheElaborationIsKeptAfterItsMark) {
  store::VoteBlock v = topic();
  // Blanks at the end of a line are dropped and each line ends in CR, so the two take 12 + 8 = 20
  // bytes from index 1799.
  v.set_elaboration({"Why we ask.   ", "Second."});
  EXPECT_TRUE(v.has_elaboration());
  EXPECT_EQ(v.bytes()[1798], '>');
  EXPECT_EQ(v.bytes().substr(1799, 20), "Why we ask.\rSecond.\r");
  EXPECT_EQ(v.elaboration(), (std::vector<std::string>{"Why we ask.", "Second."}));
  EXPECT_EQ(v.bytes().size(), store::kTextBlockSize);
}

TEST(VoteBlockTest, AStoredBlockComesBackByteForByte) {
  std::string every_byte(store::kTextBlockSize, ' ');
  // 7 and 256 share no factor, so 256 bytes in a row hold every byte value once.
  for (size_t i = 0; i < every_byte.size(); ++i)
    every_byte[i] = static_cast<char>(i * 7 % 256);  // the unused bytes after category 9 too
  const std::string stored = topic().bytes();
  // A full block is kept as it is, a short one is filled up with blanks and a long one is cut at
  // kTextBlockSize.
  const struct {
    std::string block;
    std::string expected;
  } cases[] = {
      {every_byte, every_byte},
      {stored, stored},
      {stored.substr(0, 100),
       stored.substr(0, 100) + std::string(store::kTextBlockSize - 100, ' ')},
      {every_byte + "past the block", every_byte},
  };
  for (const auto& c : cases)
    EXPECT_EQ(store::VoteBlock(c.block).bytes(), c.expected) << c.block.size();
}

}  // namespace
}  // namespace tw::msgbase
