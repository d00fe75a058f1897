// The logon: name or number, password, and what they leave in the activity log and user file.
#include <gtest/gtest.h>

#include "board/store_access.h"
#include "lifecycle/call_flow.h"
#include "store/users/user_file.h"
#include "support/dialogue.h"
#include "terminal/colour_codes.h"
#include "users/account_fixture.h"

namespace tw::lifecycle {
namespace {

using terminal::colour;
using testing::Dialogue;

// Plays the logon from the name prompt to the main menu or the end of the call, against saved
// accounts at levels 99, 20 and 0, of which number 3, named *-*, is answered as deleted. A test
// gets a Dialogue from logon(), then alternates expected screen text with typed keys. The logon
// works on the fixture's own board, so tests read board.call, board.user and the activity log
// directly. Tests with a remote caller call go_remote before making the dialogue and listen after
// it.
class LogonTest : public testing::AccountTest {
 protected:
  LogonTest() {
    add_user(1, "THE SYSOP", "SYSPASS", 99);
    add_user(2, "JOHN SMITH", "SECRET", 20);
    add_user(3, "*-*", "", 0);
    board.user.mail_sent = 0;
    // The post-logon pauses are not what these tests are about.
    for (auto& [number, record] : accounts) {
      record.expert = 1;
      save_user(number);
    }
  }
  [[nodiscard]] Dialogue logon() {
    // The lambda holds the fixture's this pointer, so the Dialogue must not outlive the test that
    // made it.
    return Dialogue(test_pc, [this](platform::Pc&) { logon_entry(board); });
  }
};

TEST_F(LogonTest, TheLogonScreenGreetsWithTheNewUserPolicy) {
  const struct {
    const char* password;
    const char* policy;
  } cases[] = {{"*-*", "Type 'NEW' if you lack an account."},
               {"*=*", "No new users allowed on this system."},
               {"LETMEIN", "New user log-on requires password."}};
  for (const auto& c : cases) {
    board.counters.new_user_password = c.password;
    // The pass before left the call ending, so it has to be carried on before the same board can
    // log on again.
    board.call.carry_on();
    Dialogue d = logon();
    ASSERT_TRUE(d.expect("Welcome to Tarnwick Test"));
    ASSERT_TRUE(d.expect(c.policy));
    ASSERT_TRUE(d.expect("Enter name/#: "));
    // OFF ends the call at the prompt, although other three-letter entries, such as ABC in the
    // next test, are taken as account numbers.
    d.type("OFF\r");
    ASSERT_TRUE(d.run_to_end());
    EXPECT_TRUE(board.call.ending());
  }
}

// Four entries are typed and three count: 0, ABC and NOBODY. The third one ends the call with no
// further prompt.
TEST_F(LogonTest, ThreeCountedFailuresEndTheCallEmptyEntriesDoNotCount) {
  Dialogue d = logon();
  ASSERT_TRUE(d.expect("Enter name/#: "));
  d.type("\r");  // not counted
  ASSERT_TRUE(d.expect("Enter name/#: "));
  d.type("0\r");
  ASSERT_TRUE(d.expect("That account does not exist."));
  d.type("ABC\r");  // three letters are a number: 0
  ASSERT_TRUE(d.expect("That account does not exist."));
  d.type("NOBODY\r");  // four or more are a name
  ASSERT_TRUE(d.expect("That name does not exist."));
  ASSERT_TRUE(d.run_to_end());
  EXPECT_TRUE(board.call.ending());
  const std::string red = "\r" + colour(4);
  // The log keeps the entry as typed, so ABC appears as [ABC] although it was looked up as account
  // 0.
  EXPECT_EQ(activity(), red + "LOGON: Non-existant acct entered-> [0]" + colour(0) + "," + red +
                            "LOGON: Non-existant acct entered-> [ABC]" + colour(0) + "," + red +
                            "LOGON: Non-existant name entered-> [NOBODY]" + colour(0) + ",");
}

TEST_F(LogonTest, NumbersNamesAndDeletedAccounts) {
  Dialogue d = logon();
  ASSERT_TRUE(d.expect("Enter name/#: "));
  d.type("4\r");  // above the user count
  ASSERT_TRUE(d.expect("That account does not exist."));
  d.type("3\r");
  ASSERT_TRUE(d.expect("That account was deleted."));
  d.type("2\r");
  ASSERT_TRUE(d.expect("2 (John Smith)"));
  ASSERT_TRUE(d.expect("    Password: "));
  d.type("X\r");  // one character: asked again, not counted
  ASSERT_TRUE(d.expect("    Password: "));
  d.type("SECRET\r");
  ASSERT_TRUE(d.expect("Valid password entered!"));
  ASSERT_TRUE(d.expect("Tarnwick Test welcomes John Smith"));
  ASSERT_TRUE(d.expect("<Main menu><?/Hlp>: "));
  d.type("/O");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(board.call.account_number, 2);
  EXPECT_EQ(board.call.user_name, "John Smith");
}

TEST_F(LogonTest, AWrongPasswordIsCountedOnTheAccountAndNeverRecorded) {
  Dialogue d = logon();
  ASSERT_TRUE(d.expect("Enter name/#: "));
  d.type("JOHN SMITH\r");
  ASSERT_TRUE(d.expect("JOHN SMITH (#2)"));
  d.type("GUESSED\r");
  ASSERT_TRUE(d.expect("Sorry, that was an invalid password..!"));
  ASSERT_TRUE(d.expect("Enter name/#: "));
  // Read through read_user while the logon is still running: the count is already stored, yet no
  // account has been taken on for the call.
  EXPECT_EQ(board::read_user(board, 2).hack_count, 1);
  EXPECT_EQ(board.call.account_number, 0);
  d.type("JOHN SMITH\r");
  d.type("SECRET\r");
  ASSERT_TRUE(d.expect("Someone tried to hack your account 1 times!"));
  d.type("/O");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(activity().find("GUESSED"), std::string::npos);
  EXPECT_NE(activity().find("\r" + colour(4) + "LOGON: Wrong pw for JOHN SMITH" + colour(0)),
            std::string::npos);
  EXPECT_EQ(board.user.hack_count, 0) << "the warning cleared the count";
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kQuickLogoff);
}

TEST_F(LogonTest, ControlAndHighBytesFromTheLineNeverReachTheLog) {
  go_remote();
  Dialogue d = logon();
  listen(d);
  ASSERT_TRUE(d.expect_remote("Can you see ANSI graphics? [y/N]: "));
  line.queue("N");
  ASSERT_TRUE(d.expect_remote("Enter name/#: "));
  // E9, FF, 10, 03 and 1B are dropped, leaving MRX4Y; the two 7F bytes then rub out Y and 4, and
  // YZ makes it MRXYZ. The literal is split because the 4 would otherwise be read as part of the
  // hex escape before it.
  line.queue(
      "MR\xE9\xFFX\x10\x03\x1b"
      "4Y\x7f\x7fYZ\r");
  ASSERT_TRUE(d.expect("That name does not exist."));
  line.set_carrier(false);
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(activity(),
            "\r" + colour(4) + "LOGON: Non-existant name entered-> [MRXYZ]" + colour(0) + ",");
}

TEST_F(LogonTest, TheSysopPeeksAtTheAccountWithScrollLock) {
  pc->keyboard().set_scroll_lock(true);
  Dialogue d = logon();
  ASSERT_TRUE(d.expect("Enter name/#: "));
  d.type("2\r");
  ASSERT_TRUE(d.expect("    Password: "));
  EXPECT_EQ(cells(1, 1, 24), " Name: JOHN SMITH (#2)  ");
  EXPECT_TRUE(board.call.peek_record);
  // The record is shown before the password is checked, so showing it must not alter the board's
  // current user.
  EXPECT_EQ(board.user.mail_sent, 0) << "nobody has logged on yet";
  EXPECT_EQ(board.user.ansi, 1) << "the caller's ANSI choice is kept";
  EXPECT_GE(pc->screen().cursor_row(), pc->screen().window_top());
  d.type("WRONG\r");
  ASSERT_TRUE(d.expect("Enter name/#: "));
  d.type("BYE\r");
  ASSERT_TRUE(d.run_to_end());
}

TEST_F(LogonTest, AHangUpAtThePromptEndsTheCallWithoutAnEntry) {
  go_remote();
  Dialogue d = logon();
  listen(d);
  ASSERT_TRUE(d.expect_remote("Can you see ANSI graphics? [y/N]: "));
  line.queue("N");
  ASSERT_TRUE(d.expect_remote("Enter name/#: "));
  line.set_carrier(false);
  ASSERT_TRUE(d.run_to_end());
  EXPECT_TRUE(board.call.ending());
  // A lost carrier is not a failed entry: nothing is logged, unlike an unknown name.
  EXPECT_EQ(activity(), "");
}

}  // namespace
}  // namespace tw::lifecycle
