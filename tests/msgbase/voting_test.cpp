// Voting topics: making one while posting, and the display and vote prompt while reading.
#include <gtest/gtest.h>

#include "board/store_access.h"
#include "msgbase/author.h"
#include "msgbase_fixture.h"
#include "store/messages/vote_block.h"

namespace tw::msgbase {
namespace {

using testing::Dialogue;

// Exercises voting topics on one sub of type V, with account 2 as the caller. Reading tests first
// store a ready-made vote block as account 3 and then open it through the dialogue; posting tests
// build the topic from typed answers. Both end by decoding the stored message text again. The
// block holds a count for each category, a total, and a vote byte looked up by account number, and
// these have to agree after a vote.
class VotingTest : public MessageBaseTest {
 protected:
  VotingTest() {
    make_subs(1);
    edit_sub(1, [](store::SubRecord& r) {
      r.name = "Polls";
      r.sub_type = "V";
    });
    add_user(3, "MARY JONES", "X", 30);
    log_on(2, "JOHN SMITH", 30);
  }

  // A topic by MARY JONES (account 3), who voted for the first of two categories.
  void lay_down_topic(int32_t total = 1, int32_t first = 1, int32_t second = 0) {
    store::VoteBlock v = store::VoteBlock::create("MARY JONES  (#3)", "Aug 01, 1992 10:00 AM");
    v.set_category(1, "Tea");
    v.set_category(2, "Coffee");
    v.set_categories(2);
    v.set_total(total);
    v.set_votes(1, first);
    v.set_votes(2, second);
    // A vote is stored as the digit character of its category, so '1' means the first one, Tea.
    v.set_vote(3, '1');
    // Posting under account 3 makes the topic someone else's and leaves account 2 without a vote
    // on it.
    as_account(3, "MARY JONES", [&] {
      store::SubTable table(stores(board));
      store::OpenSub sub(stores(board), table, 1);
      store::NewMessage m{"Which drink?", store::kVotingTopic, false, 2, v.bytes(), false};
      ASSERT_TRUE(sub.post(m, author_of(board)));
    });
  }
  [[nodiscard]] store::VoteBlock stored_topic() {
    // A fresh table and sub are opened for each call, so the result is what the dialogue stored
    // and not a copy held from before.
    store::SubTable table(stores(board));
    store::OpenSub sub(stores(board), table, 1);
    return store::VoteBlock(sub.text(sub.header(1)).bytes);
  }
  void open_topic(Dialogue& d) {
    ASSERT_TRUE(d.expect(kMenu));
    d.type("R1\r");
  }
  // The end of the vote prompt, which appears whether or not the caller may vote; tests tell the
  // two cases apart by the line before it.
  static constexpr const char* kVote = "<RETURN>, (?): ";
};

TEST_F(VotingTest, ACallersVoteCountsOnceAndTheSharesFollow) {
  lay_down_topic();
  Dialogue d = enter();
  open_topic(d);
  ASSERT_TRUE(d.expect(" Message entry  #:   1 of 1"));
  ASSERT_TRUE(d.expect("   Topic added by:   MARY JONES  (#3)"));
  ASSERT_TRUE(d.expect(" Date topic added:   Aug 01, 1992 10:00 AM"));
  ASSERT_TRUE(d.expect(" % of users voted:   33%"));  // 1 vote, 3 records in USERS.@SC
  ASSERT_TRUE(d.expect("Which drink?"));
  ASSERT_TRUE(d.expect("[1] Tea"));
  // The count at column 50, the share at 61.
  EXPECT_NE(test_pc.screen_text().find("[1] Tea" + std::string(43, ' ') + "1         100%"),
            std::string::npos);
  ASSERT_TRUE(d.expect("Submit your vote now... [1-2]"));
  ASSERT_TRUE(d.expect(kVote));
  d.type("2");
  ASSERT_TRUE(d.expect("Saving your response .. Saved!"));
  ASSERT_TRUE(d.expect("Add to Polls? [y/N]: "));
  d.type("N");
  open_topic(d);
  ASSERT_TRUE(d.expect("[2] Coffee"));
  // "[2] Coffee" is three characters longer than "[1] Tea", so 40 spaces in place of 43 keep the
  // count in the same column. One vote of two now gives 50%.
  EXPECT_NE(test_pc.screen_text().find("[2] Coffee" + std::string(40, ' ') + "1         50%"),
            std::string::npos);
  ASSERT_TRUE(d.expect("You can not vote on this topic."));
  ASSERT_TRUE(d.expect(kVote));
  d.type("1");  // already voted: asked again, nothing counted
  ASSERT_TRUE(d.expect(kVote));
  d.type("Q");
  ASSERT_TRUE(d.expect(kMenu));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  const store::VoteBlock v = stored_topic();
  EXPECT_EQ(v.total(), 2);
  EXPECT_EQ(v.votes(1), 1);
  EXPECT_EQ(v.votes(2), 1);
  EXPECT_EQ(v.vote_of(2), '2');
  // Reading moved the caller's mark to the topic's number, the first after the starting serial of
  // 100.
  EXPECT_EQ(board.user.message_mark, 101);
}

TEST_F(VotingTest, DamagedCountsShowNoShareAndTakeNoVote) {
  lay_down_topic(0, 0, 0);  // a total of zero: no division
  Dialogue d = enter();
  open_topic(d);
  ASSERT_TRUE(d.expect(" % of users voted:   0%"));
  ASSERT_TRUE(d.expect("[2] Coffee"));
  // A category's share is printed with two digits at least, 00%, while the line for users who
  // voted shows a plain 0%.
  EXPECT_NE(test_pc.screen_text().find("0         00%"), std::string::npos);
  ASSERT_TRUE(d.expect(kVote));
  // The first Q leaves the vote prompt and the second leaves the menu.
  d.type("Q");
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

TEST_F(VotingTest, AccountsPastTheVoteBytesCannotVote) {
  lay_down_topic();
  // Changes the account number alone, after the log-on, to one too high to have a vote byte in the
  // block.
  board.call.account_number = 1250;
  Dialogue d = enter();
  open_topic(d);
  ASSERT_TRUE(d.expect("You can not vote on this topic."));
  d.type("1");
  ASSERT_TRUE(d.expect(kVote));
  d.type("Q");
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  // Compares the whole block, so a stray write anywhere in it would show. The total is not set
  // here: the match relies on create() starting it at 1.
  EXPECT_EQ(stored_topic().bytes(), [] {
    store::VoteBlock v = store::VoteBlock::create("MARY JONES  (#3)", "Aug 01, 1992 10:00 AM");
    v.set_category(1, "Tea");
    v.set_category(2, "Coffee");
    v.set_categories(2);
    v.set_votes(1, 1);
    v.set_votes(2, 0);
    v.set_vote(3, '1');
    return v.bytes();
  }());
}

TEST_F(VotingTest, AReusedAccountNumberDoesNotInheritTheOldVote) {
  lay_down_topic();
  {
    // Account 2's old owner voted; the new owner has never read the topic.
    store::SubTable table(stores(board));
    store::OpenSub sub(stores(board), table, 1);
    store::VoteBlock v(sub.text(sub.header(1)).bytes);
    // Sets the byte without touching the counts, so the total is still 1. The new vote must
    // replace '2' by '1' and raise the total to 2: a set byte does not bar a caller who has not
    // read the topic.
    v.set_vote(2, '2');
    ASSERT_TRUE(sub.write_block(1, v.bytes()));
  }
  Dialogue d = enter();
  open_topic(d);
  ASSERT_TRUE(d.expect("Submit your vote now... [1-2]"));
  d.type("1");
  ASSERT_TRUE(d.expect("Saved!"));
  d.type("N");
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(stored_topic().vote_of(2), '1');
  EXPECT_EQ(stored_topic().total(), 2);
}

TEST_F(VotingTest, PostingATopicAsksForCategoriesAndTheAuthorsVote) {
  Dialogue d = enter();
  ASSERT_TRUE(d.expect(kMenu));
  d.type("P");
  ASSERT_TRUE(d.expect("Enter your voting question, Q/Quit"));
  d.type("Hi\r");
  ASSERT_TRUE(d.expect("The name must be at least three characters."));
  d.type("Best editor?\r");
  ASSERT_TRUE(d.expect("Add this voting topic? [Y/n]: "));
  d.type("\r");
  ASSERT_TRUE(d.expect("Write an elaboration?  [y/N]: "));
  d.type("N");
  ASSERT_TRUE(d.expect("You may enter a maximum of nine categories/responses."));
  ASSERT_TRUE(d.expect("{1} "));
  d.type("x\r");  // one character: the same number again
  ASSERT_TRUE(d.expect("{1} "));
  d.type("Full screen\r");
  ASSERT_TRUE(d.expect("{2} "));
  d.type("Line\r");
  ASSERT_TRUE(d.expect("{3} "));
  // An empty line ends the list, here after two categories.
  d.type("\r");
  ASSERT_TRUE(d.expect("Is the above OKAY? [Y/n]: "));
  d.type("N");
  ASSERT_TRUE(d.expect("Responses [1-2], C)lear, S)ave, (?)=List, Q)uit: "));
  d.type("2");
  ASSERT_TRUE(d.expect("Enter new category."));
  // Four backspaces erase the old text, "Line". The last hex escape stops before the L because L
  // is not a hex digit.
  d.type("\x08\x08\x08\x08Line editor\r");
  ASSERT_TRUE(d.expect("Category has been changed."));
  d.type("?");
  ASSERT_TRUE(d.expect("{2}  Line editor"));
  d.type("S");
  ASSERT_TRUE(d.expect("Submit YOUR vote now:"));
  // With two categories 3 is out of range and is passed over; ? then lists the choices, and the
  // vote is still open for the 1 that follows.
  d.type("3?");
  ASSERT_TRUE(d.expect("[1]  Full screen"));
  d.type("1");
  ASSERT_TRUE(d.expect("Saving your voting topic .. Saved!"));
  ASSERT_TRUE(d.expect(kMenu));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  const std::vector<store::MessageHeader> h = headers(1);
  // Fatal, because the checks below index the first header.
  ASSERT_EQ(h.size(), 1u);
  EXPECT_TRUE(h[0].is_voting_topic());
  EXPECT_EQ(h[0].line_count, 2);
  const store::VoteBlock v = stored_topic();
  EXPECT_EQ(v.author(), "JOHN SMITH  (#2)");
  EXPECT_EQ(v.categories(), 2);
  EXPECT_EQ(v.category(2), "Line editor");
  // The author's own vote is counted as the topic is saved, so a new topic starts with a total of
  // one.
  EXPECT_EQ(v.total(), 1);
  EXPECT_EQ(v.votes(1), 1);
  EXPECT_EQ(v.vote_of(2), '1');
  EXPECT_FALSE(v.has_elaboration());
  EXPECT_EQ(board.user.posts, 1);
  EXPECT_NE(activity().find("Posted msg on sub 1!"), std::string::npos);
}

TEST_F(VotingTest, FewerThanTwoCategoriesAbortTheTopic) {
  Dialogue d = enter();
  ASSERT_TRUE(d.expect(kMenu));
  d.type("P");
  ASSERT_TRUE(d.expect("Q/Quit"));
  d.type("Lonely question\r");
  // The return takes the default yes for adding the topic, and N declines the elaboration.
  d.type("\rN");
  ASSERT_TRUE(d.expect("{1} "));
  d.type("Only one\r");
  ASSERT_TRUE(d.expect("{2} "));
  d.type("\r");
  ASSERT_TRUE(d.expect("Voting topic aborted."));
  ASSERT_TRUE(d.expect(kMenu));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_TRUE(headers(1).empty());
  // A saved topic would have taken 101, so giving up must come before a number is drawn.
  EXPECT_EQ(board.counters.message_serial, 100) << "no serial used";
}

}  // namespace
}  // namespace tw::msgbase
