// Entering the message base, its prompt and menu keys, and moving between subs.
#include "msgbase/message_base.h"

#include <gtest/gtest.h>

#include "msgbase_fixture.h"
#include "terminal/colour_codes.h"

namespace tw::msgbase {
namespace {

using testing::Dialogue;

// Drives the message base's menu over four subs, of which the caller at level 30 sees three, since
// the second asks for level 99. Positions count the open subs only, so positions 1, 2 and 3 stand
// for records 1, 3 and 4. The tests type keys into a dialogue and then check the prompts, the
// stored position, the next section or the reason the call ended. Some change the board while the
// dialogue is still running, to show that levels and settings are read afresh.
class MessageBaseMenuTest : public MessageBaseTest {
 protected:
  MessageBaseMenuTest() {
    make_subs(4);
    name_sub(1, "Chatter");
    name_sub(2, "Sysops only", 99);
    name_sub(3, "Games");
    name_sub(4, "Trade");
    log_on(2, "JOHN SMITH", 30);
  }
  // The default access of 10 lies below the caller's 30, so a sub is open unless a higher level is
  // given.
  void name_sub(int record, std::string_view name, int16_t access = 10) {
    edit_sub(record, [&](store::SubRecord& r) {
      r.name = name;
      r.access_level = access;
    });
  }
  static constexpr const char* kPrompt = "<Message base><?/Hlp>: ";
};

TEST_F(MessageBaseMenuTest, NoSubsOrNoneOpenToTheCaller) {
  // The sub file still holds four records; the counter alone decides that there is no message
  // base.
  board.counters.sub_count = 0;
  {
    Dialogue d = enter();
    ASSERT_TRUE(d.expect("There is no message base."));
    ASSERT_TRUE(d.run_to_end());
  }
  make_subs(1);
  name_sub(1, "Hidden", 50);
  Dialogue d = enter();
  ASSERT_TRUE(d.expect("You can not use the message base!"));
  ASSERT_TRUE(d.run_to_end());
}

TEST_F(MessageBaseMenuTest, BothPromptsNameTheSubAndItsPosition) {
  board.user.ansi = 1;
  Dialogue d = enter();
  ASSERT_TRUE(d.expect("Chatter (#01)"));
  ASSERT_TRUE(d.expect("\xC4\xC4\xCD\xCDMessage Base\xCD\xCD\xC4\xC4 [?]: "));
  // The tag stands on the prompt's own row, which is where the cursor waits now. "Chatter (#01)"
  // has 13 characters, so from offset 66 it fills columns 67 to 79.
  const int r = test_pc.screen().cursor_row();
  EXPECT_EQ(row(r).substr(66, 13), "Chatter (#01)") << "the tag ends at column 79";
  board.user.ansi = 0;
  d.type("Z");
  ASSERT_TRUE(d.expect("{Chatter  (#1)}"));
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(activity(), "Z,Q,");
}

TEST_F(MessageBaseMenuTest, NextPreviousAndNumbersMoveAmongTheSubsTheCallerSees) {
  Dialogue d = enter();
  // The signs act at once, while a number needs a carriage return to end it.
  const struct {
    const char* keys;
    const char* shown;
    int16_t position;
  } steps[] = {
      {"+", "{Games  (#2)}", 2},                                   // Sysops only is not counted
      {">", "{Trade  (#3)}", 3},     {".", "{Chatter  (#1)}", 1},  // past the last: the first
      {"-", "{Trade  (#3)}", 3},                                   // before the first: the last
      {",", "{Games  (#2)}", 2},     {"3\r", "{Trade  (#3)}", 3},
      {"4\r", "{Trade  (#3)}", 3},  // no fourth sub open to the caller: stays
      {"1\r", "{Chatter  (#1)}", 1},
  };
  ASSERT_TRUE(d.expect(kPrompt));
  for (const auto& s : steps) {
    d.type(s.keys);
    ASSERT_TRUE(d.expect(s.shown)) << s.keys;
    // Waiting for the next prompt makes sure the move is over before the position is read.
    ASSERT_TRUE(d.expect(kPrompt));
    EXPECT_EQ(board.message_base.sub_position, s.position) << s.keys;
  }
  d.type("T");
  ASSERT_TRUE(d.expect("Transfers"));
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(next_section, board::NextSection::kFileSection);
  EXPECT_EQ(board.message_base.sub_position, 1) << "kept for the next visit";
}

TEST_F(MessageBaseMenuTest, TheNextVisitStartsAtThePositionLeftAndALostSubSendsTheCallerBack) {
  board.message_base.sub_position = 3;
  Dialogue d = enter();
  ASSERT_TRUE(d.expect("{Trade  (#3)}"));
  // With records 1 and 3 alone still open there is no position 3, so the next prompt falls back to
  // the first sub.
  name_sub(4, "Trade", 50);  // the sysop raises its level while the caller is there
  d.type("Z");
  ASSERT_TRUE(d.expect("{Chatter  (#1)}"));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(next_section, board::NextSection::kMainMenu);
}

TEST_F(MessageBaseMenuTest, LogOffAndTheQuickLogoffEndTheCall) {
  {
    Dialogue d = enter();
    ASSERT_TRUE(d.expect(kPrompt));
    d.type("O");
    ASSERT_TRUE(d.expect("Off"));
    ASSERT_TRUE(d.expect("Log off? [y/N]: "));
    d.type("Y");
    ASSERT_TRUE(d.run_to_end());
    EXPECT_EQ(board.call.end_reason(), board::CallEnd::kLoggedOff);
  }
  // Both visits share one call, which the first has ended, so it is resumed before the second
  // begins.
  board.call.carry_on();
  Dialogue d = enter();
  ASSERT_TRUE(d.expect(kPrompt));
  // Unlike O, this asks for no confirmation, so no Y is typed.
  d.type("/O");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kQuickLogoff);
}

TEST_F(MessageBaseMenuTest, TheSysopUtilityNeedsTheSysopPassword) {
  board.counters.sysop_password = "MAGIC";
  Dialogue d = enter();
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("!");  // level 30: nothing
  ASSERT_TRUE(d.expect(kPrompt));
  board.user.security_level = 99;
  d.type("!");
  ASSERT_TRUE(d.expect("Enter sysop/cosysop password: "));
  d.type("MAGIC\r");
  ASSERT_TRUE(d.expect(" Tarnwick Sub-Board Utility "));
  ASSERT_TRUE(d.expect("Current sub  -->  Chatter  \xC4  (#1)"));
  // This Q leaves the utility; the one after the prompt leaves the message base.
  d.type("Q");
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

}  // namespace
}  // namespace tw::msgbase
