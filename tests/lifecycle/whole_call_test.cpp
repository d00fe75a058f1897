// Whole calls through the real program: the caller rings, logs on (or does not), and the board
// writes its logs and is back at the wait screen.
#include <gtest/gtest.h>

#include "support/board_fixture.h"

namespace tw::testing {
namespace {

class WholeCallTest : public ::testing::Test {
 protected:
  WholeCallTest() {
    store::UserRecord sysop = make_user("THE SYSOP", "SECRET", 99);
    sysop.ansi = 0;  // the caller's terminal shows plain text
    b.add_user(sysop);
  }
  // Rings, answers the ANSI question with No and waits for the name prompt.
  void call_in(Dialogue& d) {
    b.modem().attach(d);
    ASSERT_TRUE(d.expect("Modem - COM1"));
    d.advance(2);
    b.modem().ring(d);
    ASSERT_TRUE(d.expect_remote("Can you see ANSI graphics? [y/N]: "));
    b.modem().caller_types("N", &d);
    ASSERT_TRUE(d.expect_remote("Enter name/#: "));
  }
  [[nodiscard]] std::string call_log() {
    const std::string path = b.config().data_directory + "CALLLOG.@SC";
    return b.test_pc().file_exists(path) ? b.test_pc().read_file(path) : std::string();
  }
  TestBoard b;
};

TEST_F(WholeCallTest, TheSysopCallsInAndLogsOff) {
  const store::SystemCounters before = b.counters();
  Dialogue d(b.test_pc(), b.program());
  call_in(d);
  b.modem().caller_types("1\r", &d);
  ASSERT_TRUE(d.expect_remote("1 (The Sysop)\r\n"));
  ASSERT_TRUE(d.expect_remote("    Password: "));
  b.modem().caller_types("SECRET\r", &d);
  ASSERT_TRUE(d.expect_remote("Valid password entered!"));
  ASSERT_TRUE(d.expect_remote(" welcomes The Sysop"));
  ASSERT_TRUE(d.expect_remote("Press [return] to continue .. "));
  b.modem().caller_types("\r", &d);
  ASSERT_TRUE(d.expect_remote("<Main menu><?/Hlp>: "));
  b.modem().caller_types("O", &d);
  ASSERT_TRUE(d.expect_remote("Off/Hangup"));
  b.modem().caller_types("Y", &d);
  ASSERT_TRUE(d.run_to_end());
  EXPECT_NE(call_log().find("<*> REMOTE SYSOP  LOG-IN! <*>"), std::string::npos);
  const store::UserRecord sysop = b.user(1);
  EXPECT_EQ(sysop.calls, 6);
  EXPECT_EQ(sysop.last_speed, 2400);
  EXPECT_EQ(sysop.hack_count, 0);
  EXPECT_EQ(b.counters().caller_number, before.caller_number + 1);
  EXPECT_FALSE(b.modem().connected()) << "hung up";
}

TEST_F(WholeCallTest, AWrongPasswordThenAHangUpIsPreLogonActivity) {
  Dialogue d(b.test_pc(), b.program());
  call_in(d);
  b.modem().caller_types("THE SYSOP\r", &d);
  ASSERT_TRUE(d.expect_remote("    Password: "));
  b.modem().caller_types("GUESS\r", &d);
  ASSERT_TRUE(d.expect_remote("Sorry, that was an invalid password..!"));
  ASSERT_TRUE(d.expect_remote("Enter name/#: "));
  b.modem().caller_hangs_up(&d);
  ASSERT_TRUE(d.run_to_end());
  const std::string log = call_log();
  EXPECT_NE(log.find("_[ Pre-logon activity ]_"), std::string::npos);
  EXPECT_NE(log.find("LOGON: Wrong pw for THE SYSOP"), std::string::npos);
  EXPECT_EQ(log.find("GUESS"), std::string::npos);
  EXPECT_EQ(b.user(1).hack_count, 1);
  EXPECT_EQ(b.user(1).calls, 5) << "nobody logged on";
}

TEST_F(WholeCallTest, AHangUpAtTheNamePromptLeavesNothing) {
  const auto files_before = b.snapshot();
  Dialogue d(b.test_pc(), b.program());
  call_in(d);
  b.modem().caller_hangs_up(&d);
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(call_log(), "");
  // Only what the start-up lays down (the mail file) is new; no log, no record changed.
  const auto files_after = b.snapshot();
  for (const auto& [path, bytes] : files_after) {
    const auto was = files_before.find(path);
    if (was == files_before.end())
      EXPECT_EQ(path, "TWBBS/MAIL/MAIL.@SC") << path << " is new";
    else
      EXPECT_EQ(was->second, bytes) << path << " changed";
  }
}

}  // namespace
}  // namespace tw::testing
