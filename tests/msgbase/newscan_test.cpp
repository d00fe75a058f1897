// The global newscan, the newscan of one sub, the sub list and the newscan configuration.
#include <gtest/gtest.h>

#include "msgbase_fixture.h"

namespace tw::msgbase {
namespace {

using testing::Dialogue;

// Plays a caller's key presses against the message menu and checks what the newscan lists, reads
// and leaves in the user's record. The constructor lays down three subs and four messages, with
// the call's mark at 102, so 103 in Games and 104 in Trade are new while Chatter has nothing new.
// A test that needs another mark, flag or current sub sets it on the board before enter() starts
// the dialogue, and then takes turns between expect and type. Text that must not appear is
// searched for in the complete output once the dialogue has ended.
class NewscanTest : public MessageBaseTest {
 protected:
  NewscanTest() {
    make_subs(3);
    const char* names[] = {"Chatter", "Games", "Trade"};
    for (int n = 1; n <= 3; ++n)
      edit_sub(n, [&](store::SubRecord& r) { r.name = names[n - 1]; });
    log_on(2, "JOHN SMITH", 30);
    post(1, "Old chat");  // serial 101, read at the last call
    post(2, "Old game");  // 102
    // A serial above this mark counts as new. Games holds 102 and 103, so its newscan starts at
    // message 002 and not at 001.
    board.call.message_mark = 102;
    post(2, "New game");   // 103
    post(3, "New trade");  // 104
  }
};

TEST_F(NewscanTest, TheGlobalNewscanListsAndReadsTheSubsWithNewMessages) {
  Dialogue d = enter();
  ASSERT_TRUE(d.expect(kMenu));
  d.type("G");
  ASSERT_TRUE(d.expect(" Sub-boards with new messages:"));
  ASSERT_TRUE(d.expect("    02      Games"));
  ASSERT_TRUE(d.expect("    03      Trade"));
  ASSERT_TRUE(d.expect("[return] = Start, (Q), (#): "));
  d.type("\r");
  ASSERT_TRUE(d.expect(" Message 002:   New game"));
  ASSERT_TRUE(d.expect("[Games  (#2)]"));
  // Going on past the last message of Games asks about posting there first; declining leads to the
  // next listed sub, not to the menu.
  d.type("\r");
  ASSERT_TRUE(d.expect("Add to Games? [y/N]: "));
  d.type("N");
  ASSERT_TRUE(d.expect(" Message 001:   New trade"));
  ASSERT_TRUE(d.expect(kRead));
  d.type("J\r");
  ASSERT_TRUE(d.expect("Message base newscan complete!"));
  ASSERT_TRUE(d.expect("{Chatter  (#1)}")) << "back where the caller was";
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  // The user's mark has moved to the highest serial read, while the call's mark decided what was
  // new.
  EXPECT_EQ(board.user.message_mark, 104);
}

TEST_F(NewscanTest, ANumberSkipsTheSubsBeforeItAndQStopsTheWholeNewscan) {
  Dialogue d = enter();
  ASSERT_TRUE(d.expect(kMenu));
  d.type("N");
  ASSERT_TRUE(d.expect("All message subs? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect("(#): "));
  // The number is that of the sub, not a place in the list: Trade is the second entry but answers
  // to 3.
  d.type("3\r");
  ASSERT_TRUE(d.expect(" Message 001:   New trade"));
  ASSERT_TRUE(d.expect(kRead));
  d.type("Q\r");
  ASSERT_TRUE(d.expect(kMenu));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  // Q ends the newscan without the closing line that J on the last sub brings up.
  EXPECT_EQ(d.local().all().find("newscan complete"), std::string::npos);
  EXPECT_EQ(d.local().all().find("New game"), std::string::npos);
}

TEST_F(NewscanTest, ASubLeftOutIsNeitherListedNorReadButTheSubListShowsItsNews) {
  // Flags are the characters '0' and '1', indexed by sub number less one, so [1] is Games.
  board.user.sub_newscan[1] = '0';
  Dialogue d = enter();
  ASSERT_TRUE(d.expect(kMenu));
  d.type("G");
  ASSERT_TRUE(d.expect("    03      Trade"));
  d.type("\r");
  ASSERT_TRUE(d.expect(" Message 001:   New trade"));
  d.type("Q\r");
  ASSERT_TRUE(d.expect(kMenu));
  d.type("*");
  ASSERT_TRUE(d.expect("Subs"));
  // Names are padded to 35 columns: 7 letters and 28 blanks here, 5 and 30 for Games.
  ASSERT_TRUE(d.expect(" 01  Chatter" + std::string(28, ' ') + "   001       No       No"));
  ASSERT_TRUE(d.expect(" 02  Games" + std::string(30, ' ') + "   002       Yes      No"));
  ASSERT_TRUE(d.expect(kMenu));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(d.local().all().find("New game"), std::string::npos);
  // The newscan puts six blanks between number and name and the sub list two, so the line matched
  // above can't trip this check.
  EXPECT_EQ(d.local().all().find("    02      Games"), std::string::npos);
}

TEST_F(NewscanTest, NothingNewAnywhere) {
  board.call.message_mark = 104;
  Dialogue d = enter();
  ASSERT_TRUE(d.expect(kMenu));
  d.type("G");
  ASSERT_TRUE(d.expect("There are no new messages!"));
  ASSERT_TRUE(d.expect(kMenu));
  d.type("N");
  // The second N declines the scan of all subs, which leaves the current one, Chatter.
  d.type("N");
  ASSERT_TRUE(d.expect("Nothing new on this sub!"));
  ASSERT_TRUE(d.expect(kMenu));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

TEST_F(NewscanTest, TheNewscanOfOneSubReadsFromItsFirstNewMessage) {
  board.message_base.sub_position = 2;
  Dialogue d = enter();
  ASSERT_TRUE(d.expect(kMenu));
  d.type("NN");
  ASSERT_TRUE(d.expect(" Message 002:   New game"));
  d.type("Q\r");
  ASSERT_TRUE(d.expect(kMenu));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

TEST_F(NewscanTest, TheConfigurationTurnsFlagsAndTwoTurnsRestoreOne) {
  Dialogue d = enter();
  ASSERT_TRUE(d.expect(kMenu));
  d.type("A");
  ASSERT_TRUE(d.expect("  01   Yes.    Chatter"));
  ASSERT_TRUE(d.expect("Enter #[1-3], (C)onfig all on, (Q)uit, (?)=List: "));
  d.type("2\r");
  ASSERT_TRUE(d.expect("Games has been turned [OFF]"));
  // The flag changes at once, while the configuration is still open.
  EXPECT_EQ(board.user.sub_newscan[1], '0');
  d.type("2\r");
  ASSERT_TRUE(d.expect("Games has been turned [ON!]"));
  EXPECT_EQ(board.user.sub_newscan[1], '1');
  d.type("3\r");
  d.type("?");
  ASSERT_TRUE(d.expect("  03    No     Trade"));
  d.type("C");
  ASSERT_TRUE(d.expect("Configure all subs ON? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect("Done!"));
  // Turning all on fills the 80 flags, including those with no sub behind them.
  EXPECT_EQ(board.user.sub_newscan.str(), std::string(80, '1'));
  d.type("Q");
  ASSERT_TRUE(d.expect(kMenu));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

// Newscan flags exist for records 1 to 80: a sub past them never takes part in the global
// newscan and has no flag to turn, and nothing is written past the field.
TEST_F(NewscanTest, SubsPastTheEightyFlagsHaveNone) {
  make_subs(81);
  log_on(2, "JOHN SMITH", 30);
  // With the mark at zero the message on sub 81 is new, so its absence from the newscan comes from
  // the missing flag.
  board.call.message_mark = 0;
  board.message_base.sub_position = 81;
  post(81, "Far away");
  const store::FixedText<80> flags = board.user.sub_newscan;
  const std::string after_flags = board.user.mail_waiting.str();  // the field after the flags
  Dialogue d = enter();
  ASSERT_TRUE(d.expect("(#81)}"));
  d.type("R1\r");
  ASSERT_TRUE(d.expect(kRead));
  d.type("T\r");
  ASSERT_TRUE(d.expect("This sub has no newscan setting."));
  d.type("Q\r");
  ASSERT_TRUE(d.expect(kMenu));
  d.type("A");
  ASSERT_TRUE(d.expect("(?)=List: "));
  d.type("81\r");
  ASSERT_TRUE(d.expect("This sub has no newscan setting."));
  d.type("Q");
  ASSERT_TRUE(d.expect(kMenu));
  d.type("G");
  ASSERT_TRUE(d.expect("There are no new messages!"));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(board.user.sub_newscan, flags);
  // A flag written at index 80 would land in the next field, which is why the neighbour is
  // compared too.
  EXPECT_EQ(board.user.mail_waiting.str(), after_flags);
}

}  // namespace
}  // namespace tw::msgbase
