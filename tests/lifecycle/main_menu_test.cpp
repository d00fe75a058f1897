// The main menu: its prompt, the keys, the subsystems they reach (placeholders for what is not
// built), the sysop entry.
#include <gtest/gtest.h>

#include "lifecycle/call_flow.h"
#include "support/dialogue.h"
#include "terminal/colour_codes.h"
#include "users/account_fixture.h"
#include "users/sysop_password.h"

namespace tw::lifecycle {
namespace {

using terminal::colour;
using testing::Dialogue;

// Runs main_menu_loop for an account that is put on line directly, without a logon. A test types
// menu keys, follows the caller into a subsystem and back to the prompt, and leaves with /O, /G or
// a confirmed O, unless the menu itself ends the call. What remains is then checked: the end
// reason, the user record and the activity log, which collects the menu keys with a comma after
// each.
class MainMenuTest : public testing::AccountTest {
 protected:
  MainMenuTest() {
    put_on_line(2, add_user(2, "JOHN SMITH", "SECRET", 20));
    board.user.ansi = 1;
    board.user.expert = 1;
    // This is 54000 + 420 = 54420 seconds past midnight, or 15:07, the time the fixture's clock
    // gives in the post-logon tests. No time has been used yet, so the first prompt shows the full
    // hour.
    board.call.logon_time = 15 * 3600 + 7 * 60;
  }
  [[nodiscard]] Dialogue menu() {
    return Dialogue(test_pc, [this](platform::Pc&) { main_menu_loop(board); });
  }
};

TEST_F(MainMenuTest, BothPromptFormsShowTheTimeLeft) {
  go_remote();
  Dialogue d = menu();
  listen(d);
  ASSERT_TRUE(d.expect_remote("\x1b[57C"));
  // The time is written first and the prompt after it on the same line: 57 columns right, 19
  // characters of text and 74 columns back leave the cursor two columns right of where the move
  // began.
  ASSERT_TRUE(d.expect_remote("Time left: 01:00:00\x1b[74D"));
  ASSERT_TRUE(d.expect_remote("\xC4\xC4\xC4\xCD\xCDMain Menu\xCD\xCD\xC4\xC4\xC4 [?]\x1b[0m: "));
  EXPECT_NE(row(pc->screen().cursor_row()).find("Time left: 01:00:00"), std::string::npos)
      << "the time on the prompt's own line";
  // The form is chosen anew for each prompt, so a change made while the menu waits shows after the
  // next key.
  board.user.ansi = 0;
  d.type("Z");  // any other key: a line end
  ASSERT_TRUE(d.expect_remote("\r\n{Time left: 01:00:00}\r\n<Main menu><?/Hlp>: "));
  d.type("/O");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kQuickLogoff);
  // The quick logoff is logged by its slash alone; the O is not recorded.
  EXPECT_EQ(activity(), "Z,/,");
}

// Rows with the same key and level check different texts from one visit. The level pairs stand on
// both sides of a limit: B is refused at 9 and opens at 10, L and U change between 19 and 20. The
// key's word appears even when the option is refused.
TEST_F(MainMenuTest, KeysCompleteTheirWordAndReachTheirSubsystem) {
  const struct {
    const char* key;
    int16_t level;
    const char* shown;
    const char* leave = "";  // keys that bring the caller back to the menu
  } cases[] = {
      {"B", 9, "BBS list"},
      {"B", 9, "You can not use the \"B\" option yet!"},
      {"B", 10, " Tarnwick Test Other BBS Systems List "},
      {"L", 19, "You can not use the \"L\" option yet!"},
      {"L", 20, "The daily call log is empty!"},
      {"U", 19, "You can not use the \"U\" option yet!"},
      {"U", 20, "User list", "Q"},
      {"U", 20, "(A)lphabetical, (S)equential, (F)ind, (Q)uit: ", "Q"},
      {"C", 20, "Chat call"},
      {"M", 20, "Messages"},
      {"M", 20, "There is no message base."},
      {"T", 20, "Transfers"},
      {"T", 20, "There is no file section."},
      {"R", 20, "Run door"},
      {"Y", 20, "      Your name is:  John Smith"},
      {"E", 20, "You have no mail waiting.", "Q\r"},
      {"E", 20, "of user to send mail to, Q/Quit", "Q\r"},
      {"F", 20, "Send a letter to the system operator? [y/N]: ", "N"},
      {"G", 20, "No transfer sections OR message bases available."},
      {"I", 20, "Filename 'C:\\TWBBS\\TEXT\\INFO.TXT' not found!"},
  };
  for (const auto& c : cases) {
    board.user.security_level = c.level;
    board.call.carry_on();
    // Without a clear screen, text left by the row before could pass for this row's answer.
    test_pc.screen().cls();
    Dialogue d = menu();
    ASSERT_TRUE(d.expect(": ")) << c.key;
    d.type(c.key);
    // This key shows two things in turn: the message about the missing text file and, after a
    // return, the version screen. The common path checks a single text.
    if (std::string(c.key) == "I") {
      ASSERT_TRUE(d.expect(c.shown));
      d.type("\r");
      ASSERT_TRUE(d.expect(" Tarnwick BBS --- Version 1.7 "));
      ASSERT_TRUE(d.expect(" Program compiled on: 08/10/92 "));
    } else {
      EXPECT_TRUE(d.expect(c.shown)) << c.key << " at level " << c.level;
      // An empty string types nothing, for the subsystems that come back to the menu by
      // themselves.
      d.type(c.leave);
    }
    ASSERT_TRUE(d.expect(": "));
    d.type("/O");
    ASSERT_TRUE(d.run_to_end());
  }
}

TEST_F(MainMenuTest, DefaultsExpertModeAndLeaving) {
  Dialogue d = menu();
  ASSERT_TRUE(d.expect(": "));
  d.type("D");  // D is A
  ASSERT_TRUE(d.expect("Adjust defaults"));
  ASSERT_TRUE(d.expect("John Smith's User defaults: "));
  d.type("Q");
  ASSERT_TRUE(d.expect("[?]: "));
  d.type("X");
  ASSERT_TRUE(d.expect("Expert user mode is now OFF"));
  EXPECT_EQ(board.user.expert, 0);
  d.type("\r");
  // With expert mode off the menu screen is drawn ahead of the prompt, and once more after the
  // help.
  ASSERT_TRUE(d.expect("The main menu"));
  d.type("?");
  ASSERT_TRUE(d.expect("?/Help"));
  ASSERT_TRUE(d.expect("The main menu"));
  d.type("O");
  ASSERT_TRUE(d.expect("Off/Hangup"));
  ASSERT_TRUE(d.expect("Leave Tarnwick Test? [y/N]: "));
  d.type("\r");  // no
  ASSERT_TRUE(d.expect("[?]: "));
  EXPECT_FALSE(board.call.ending());
  // The Y is typed ahead and answers the question that O brings up.
  d.type("OY");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_TRUE(board.call.ending());
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kLoggedOff) << "an ordinary end of call";
  // Keys given inside a subsystem or to a question are not logged: the Q that left the defaults
  // and the Y are missing. D is logged as typed, though it does the work of A.
  EXPECT_EQ(activity(), "D,X,?,O,O,");
}

TEST_F(MainMenuTest, TheSysopEntryAndItsPassword) {
  // Level 97: only a line end.
  board.user.security_level = 97;
  EXPECT_FALSE(users::sysop_password_check(board));
  // Level 98 without a sysop password: no question.
  board.user.security_level = 98;
  {
    Dialogue d = menu();
    ASSERT_TRUE(d.expect(": "));
    d.type("!");
    ASSERT_TRUE(d.expect("<Sysop module><?/Hlp>: "));
    d.type("Q");
    ASSERT_TRUE(d.expect("[?]: "));
    d.type("/O");
    ASSERT_TRUE(d.run_to_end());
    EXPECT_NE(activity().find("\r" + colour(8) + "_Got into [!] sysop module!_" + colour(0)),
              std::string::npos);
  }
  // With a password: the right one resets the count; the fourth wrong one ends the call.
  board.counters.sysop_password = "Wizard";
  board.call.carry_on();
  // The log is emptied so that the checks at the end see entries from the password part alone.
  board.activity.reset();
  Dialogue d = menu();
  // Three wrong entries bring the count to 3 and WIZARD sets it back to 0. Of the four that
  // follow, the empty one does not count, which makes 3 again and leaves the call running. AGAIN
  // is then the fourth.
  for (const char* typed : {"NOPE", "NOPE", "NOPE", "WIZARD", "NOPE", "", "NOPE", "NOPE"}) {
    ASSERT_TRUE(d.expect("[?]: "));
    d.type("!");
    ASSERT_TRUE(d.expect("Enter sysop/cosysop password: "));
    d.type(std::string(typed) + "\r");
    if (std::string(typed) == "WIZARD") {
      ASSERT_TRUE(d.expect("<Sysop module><?/Hlp>: "));
      d.type("Q");
    }
  }
  EXPECT_FALSE(board.call.ending()) << "three failures since the right one";
  ASSERT_TRUE(d.expect("[?]: "));
  d.type("!");
  ASSERT_TRUE(d.expect("Enter sysop/cosysop password: "));
  d.type("AGAIN\r");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_TRUE(board.call.ending());
  // Besides ending the call, the fourth failure takes away the caller's level, 98 until then.
  EXPECT_EQ(board.user.security_level, 0);
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kSysopPasswordAbuse);
  EXPECT_NE(activity().find("\r" + colour(4) + "<Attempt to hack '!' option!>" + colour(0)),
            std::string::npos);
  EXPECT_EQ(activity().find("NOPE"), std::string::npos);
}

TEST_F(MainMenuTest, RunningOutOfTimeEndsTheCall) {
  // One hour used is the whole allowance at level 20, so the call ends before a key is read.
  board.user.seconds_today = 3600;
  Dialogue d = menu();
  ASSERT_TRUE(d.expect("I am sorry, you have run out of time."));
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kTimeExpired);
  // The used time is not set back here; the level alone lets the second run reach the prompt.
  board.user.security_level = 90;  // no limit
  board.call.carry_on();
  Dialogue again = menu();
  ASSERT_TRUE(again.expect("[?]: "));
  again.type("/G");
  ASSERT_TRUE(again.run_to_end());
}

}  // namespace
}  // namespace tw::lifecycle
