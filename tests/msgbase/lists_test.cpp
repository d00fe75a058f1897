// The title list and the own-messages menu.
#include <gtest/gtest.h>

#include "msgbase_fixture.h"

namespace tw::msgbase {
namespace {

using testing::Dialogue;

// Lays down one sub with four messages, alternating between another account and the caller, then
// walks the title list and the own-messages menu through a scripted dialogue. Each test enters the
// message base, waits for a prompt before typing, and runs the dialogue to its end. The order of
// the posts matters, because both the message numbers and the marks for new messages follow from
// it.
class ListsTest : public MessageBaseTest {
 protected:
  ListsTest() {
    make_subs(1);
    add_user(3, "MARY JONES", "X", 30);
    log_on(2, "JOHN SMITH", 30);
    post_as(3, "MARY JONES", 1, "One");    // 101
    post(1, "Two");                        // 102, the caller's
    post_as(3, "MARY JONES", 1, "Three");  // 103
    post(1, "Four");                       // 104, the caller's
    // Serials start after the fixture's 100, so a mark of 102 leaves 103 and 104 as new: messages
    // 3 and 4 of the sub.
    board.call.message_mark = 102;
  }
};

TEST_F(ListsTest, TheTitleListMarksWhatIsNewSinceLogon) {
  // Were the list to compare with this mark instead of the call's, no title would be bracketed.
  board.user.message_mark = 104;  // read during this call: still new in the list
  Dialogue d = enter();
  ASSERT_TRUE(d.expect(kMenu));
  d.type("L");
  ASSERT_TRUE(d.expect(" Messages range from [1-4]"));
  d.type("\r");
  ASSERT_TRUE(d.expect("Mesg  (001)  One"));
  ASSERT_TRUE(d.expect("Mesg  (002)  Two"));
  ASSERT_TRUE(d.expect("Mesg  [003]  Three"));
  ASSERT_TRUE(d.expect("Mesg  [004]  Four"));
  ASSERT_TRUE(d.expect("Continue? R=Read: [Y/n/r]: "));
  d.type("R");
  ASSERT_TRUE(d.expect("Enter starting number, {1-4} {CR=1}: "));
  d.type("4\r");
  ASSERT_TRUE(d.expect(" Message 004:   Four"));
  d.type("Q\r");
  ASSERT_TRUE(d.expect(kMenu));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

TEST_F(ListsTest, TheTitleListPagesByTheCallersScreenLength) {
  board.user.ansi = 1;
  board.user.page_length = 8;  // pages of 8 - 6 + 1 = 3 titles
  Dialogue d = enter();
  ASSERT_TRUE(d.expect("[?]: "));
  d.type("S");
  d.type("\r");
  ASSERT_TRUE(d.expect("\xB3 001 \xB3 One"));
  ASSERT_TRUE(d.expect("MARY JONES"));
  ASSERT_TRUE(d.expect("\xB3 Mesg \xB3"));
  ASSERT_TRUE(d.expect("\xB3[003]\xB3 Three"));
  ASSERT_TRUE(d.expect("Continue? R=Read: [Y/n/r]: "));
  // Looked at before the Y is typed, so it shows that the first page stopped after three titles.
  EXPECT_EQ(d.local().all().find("Four"), std::string::npos);
  d.type("Y");
  ASSERT_TRUE(d.expect("\xB3[004]\xB3 Four"));
  ASSERT_TRUE(d.expect("Continue? R=Read: [Y/n/r]: "));
  d.type("N");
  ASSERT_TRUE(d.expect("[?]: "));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

TEST_F(ListsTest, TheOwnMessagesMenuWalksOnlyTheCallersMessages) {
  Dialogue d = enter();
  ASSERT_TRUE(d.expect(kMenu));
  d.type("K");
  ASSERT_TRUE(d.expect(" Message No.:   2"));
  ASSERT_TRUE(d.expect("  Name/Title:   Two"));
  ASSERT_TRUE(d.expect("(R)ead, (K)ill, (Q)uit, (N)ext: "));
  d.type("R");
  ASSERT_TRUE(d.expect("  Written by:   JOHN SMITH  (#2)"));
  ASSERT_TRUE(d.expect("(N)ext: "));
  d.type("K");
  ASSERT_TRUE(d.expect("OK to kill this message? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect("Deleting .. Deleted!"));
  // The kill closes the gap in the numbering, so the menu must go on from the position just freed
  // or it would pass over "Four".
  ASSERT_TRUE(d.expect(" Message No.:   3"));  // what was message 4
  ASSERT_TRUE(d.expect("  Name/Title:   Four"));
  // No later message belongs to the caller, so Next leads back to the menu.
  d.type("N");
  ASSERT_TRUE(d.expect(kMenu));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(titles(1), (std::vector<std::string>{"One", "Three", "Four"}));
}

TEST_F(ListsTest, NoneOfTheCallersOwn) {
  // Only the number changes and the name stays JOHN SMITH, so ownership must go by account number
  // for this to find nothing.
  board.call.account_number = 5;
  Dialogue d = enter();
  ASSERT_TRUE(d.expect(kMenu));
  d.type("K");
  ASSERT_TRUE(d.expect("None of the messages here belong to you!"));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

}  // namespace
}  // namespace tw::msgbase
