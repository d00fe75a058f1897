// The post-logon sequence, run on an account already in the work copy.
#include <gtest/gtest.h>

#include "lifecycle/logon_steps.h"
#include "platform/child/child_launcher.h"
#include "support/dialogue.h"
#include "terminal/colour_codes.h"
#include "users/account_fixture.h"

namespace tw::lifecycle {
namespace {

using terminal::colour;

// Runs run_post_logon on account 2, placed straight into board.work, so no name or password is
// asked for. The constructor sets up an ordinary second call of the day; a test then changes
// board.work, board.counters or board.config and calls run(). Inputs go into board.work, while
// results are read from board.user, the screen, the activity log and the returned bool. Because
// run() carries the call on and empties the activity record first, one test can run the sequence
// several times.
class PostLogonTest : public testing::AccountTest {
 protected:
  PostLogonTest() {
    store::UserRecord& u = add_user(2, "JOHN SMITH", "SECRET", 20);
    u.expert = 1;  // no pause before the menu screen
    // Twenty characters, so the M of AM is missing; the mismatch warning still shows this time as
    // 09:00 AM. The date is the test clock's own day, which makes this a repeat call.
    u.last_call = "Aug 05, 1992 09:00 A";
    u.calls_today = 1;
    u.sub_stamp = 0;
    save_user(2);
    // The copy is taken after the fields above are set, since the sequence starts from board.work.
    board.work = u;
    board.call.account_number = 2;
    board.counters.caller_number = 41;
    board.counters.last_caller = "Mary Jones";
    board.counters.caller_before = "Bob Brown";
    board.counters.last_call_stamp = "Aug 05, 1992 01:00 PM";
  }
  // Runs the sequence with these keys waiting; true when it lets the caller into the menu.
  bool run(std::string_view keys = "") {
    // The keys must be queued beforehand, because the sequence runs to its end inside this
    // function.
    pc->keyboard().type(keys);
    // A run that turned the caller away leaves the call ending, which would carry over into the
    // next run.
    board.call.carry_on();
    board.activity.reset();
    return run_post_logon(board, PostLogonEntry::kFromWorkCopy);
  }
  [[nodiscard]] bool shown(std::string_view text) const { return test_pc.screen_contains(text); }
};

TEST_F(PostLogonTest, WelcomeLinesAndTheCallersBefore) {
  EXPECT_TRUE(run());
  EXPECT_TRUE(shown("Tarnwick Test welcomes John Smith"));
  EXPECT_TRUE(shown("You are caller # 41"));
  EXPECT_TRUE(shown("The last two callers were:"));
  // The older caller stands above the more recent one, counted upwards from where the cursor was
  // left.
  EXPECT_NE(row(pc->screen().cursor_row() - 3).find("Bob Brown"), std::string::npos);
  EXPECT_NE(row(pc->screen().cursor_row() - 2).find("Mary Jones"), std::string::npos);
  EXPECT_EQ(board.call.logon_stamp, "Aug 05, 1992 03:07 PM");
  // Seconds since midnight: 03:07 PM is 54000 + 420 = 54420.
  EXPECT_EQ(board.call.logon_time, 15 * 3600 + 7 * 60);
  EXPECT_EQ(activity(), "") << "same day, nothing to report";
}

// This call is added before the limit is checked. With a limit of 2, a count of 1 becomes 2 and
// passes, while 2 becomes 3 and is refused, and the 3 is kept. A last call on another day, or
// Never, starts the count again at 1.
TEST_F(PostLogonTest, CallsPerDayLimit) {
  const struct {
    const char* last_call;
    int16_t calls_today, max, level;
    bool allowed;
    int16_t calls_after;
  } cases[] = {
      {"Aug 05, 1992 09:00 A", 2, 0, 20, true, 3},   // no limit
      {"Aug 05, 1992 09:00 A", 1, 2, 20, true, 2},   // the last call allowed
      {"Aug 05, 1992 09:00 A", 2, 2, 20, false, 3},  // one too many
      {"Aug 05, 1992 09:00 A", 2, 2, 90, true, 3},   // level 90 has no limit
      {"Aug 04, 1992 09:00 A", 9, 2, 20, true, 1},   // a new day starts over
      {"Never", 0, 1, 20, true, 1},
  };
  for (const auto& c : cases) {
    board.work.last_call = c.last_call;
    board.work.calls_today = c.calls_today;
    board.work.max_calls_per_day = c.max;
    board.work.security_level = c.level;
    board.work.seconds_today = 500;
    EXPECT_EQ(run(), c.allowed) << c.last_call << " " << c.calls_today;
    EXPECT_EQ(board.user.calls_today, c.calls_after);
    if (!c.allowed) {
      EXPECT_TRUE(board.call.ending());
      EXPECT_EQ(board.call.end_reason(), board::CallEnd::kTooManyCalls);
      EXPECT_EQ(activity(),
                "\r" + colour(5) + "Exceeded max # of calls for today.." + colour(0) + ",");
      EXPECT_TRUE(shown(" You've called too many times today.  Call back tomorrow! "));
    }
    // Just the two rows that start a new day end with a count of 1, and there the 500 seconds set
    // above must be cleared as well.
    if (c.calls_after == 1) {
      EXPECT_EQ(board.user.seconds_today, 0);
    }
  }
}

TEST_F(PostLogonTest, TheValidationGateTurnsAwayLevelNine) {
  // With this letter set the boundary lies at level 10: 10 gets into the menu, 9 is turned away
  // and the call ends.
  board.config.option_letters = "W";
  board.work.security_level = 10;
  EXPECT_TRUE(run());
  board.work.security_level = 9;
  EXPECT_FALSE(run("\r"));
  EXPECT_TRUE(shown("Not validated."));
  EXPECT_TRUE(shown("Call back later."));
  EXPECT_TRUE(shown("Thanks."));
  EXPECT_EQ(activity(), "\r" + colour(5) + "Was not allowed to go to main BBS!" + colour(0) + ",");
  EXPECT_TRUE(board.call.ending());
}

TEST_F(PostLogonTest, TheBoardsNewDayRunsTheBeginOfDayCommand) {
  board.counters.last_call_stamp = "Aug 04, 1992 11:00 PM";
  EXPECT_TRUE(run());
  EXPECT_EQ(activity(), "\r" + colour(4) + "New day!" + colour(0) + ",");

  board.config.begin_of_day_command = "NIGHTLY";
  test_pc.launcher()->on("NIGHTLY", [](const platform::ChildSpec&) {
    return platform::ChildResult{0, true};
  });
  // The day before is still in last_call_stamp, so this run finds a new day again. With a command
  // set, the log entry names the event instead of the new day.
  EXPECT_TRUE(run());
  ASSERT_EQ(test_pc.launcher()->runs().size(), 1U);
  EXPECT_TRUE(shown("Please wait .. Thank you!"));
  EXPECT_EQ(activity(), "\r" + colour(4) + "Begin of day event!" + colour(0) + ",");
}

TEST_F(PostLogonTest, WarningsNoticesPointsAndMacros) {
  add_user(5, "MARY ANN JONES-WHITTAKER", "X", 20);
  board.work.hack_count = 4;
  board.work.ansi = 1;
  // Each notice is a four-digit account number, its text and a carriage return. The number is
  // replaced on screen by the account's name, cut to 18 characters and filled with dots, or by
  // dots alone if there is no such account.
  board.work.notices = std::string("0005read your letter Aug 04\r") + "0009took FILE.ZIP Aug 05\r";
  board.work.granted_points = 25;
  board.work.file_points = 10;
  board.work.macro1 = std::string(80, 'Q');
  board.work.macro2 = "";
  board.counters.sub_count = 3;
  EXPECT_TRUE(run());
  EXPECT_TRUE(shown("Someone tried to hack your account 4 times!"));
  EXPECT_EQ(board.user.hack_count, 0) << "the count of wrong passwords starts again";
  EXPECT_TRUE(shown("\xB3 Mary Ann Jones-Whi . read your letter Aug 04 \xB3"));
  EXPECT_TRUE(shown("\xB3  ................... took FILE.ZIP Aug 05 \xB3")) << "no account 9";
  EXPECT_TRUE(board.user.notices.blank());
  EXPECT_TRUE(shown(" You've been granted 25 file points. "));
  // 10 points held plus 25 granted; the grant is then zeroed, so the next logon cannot add it
  // again.
  EXPECT_EQ(board.user.file_points, 35);
  EXPECT_EQ(board.user.granted_points, 0);
  EXPECT_EQ(board.user.macro1.trimmed(), "No macro, mahn!");
  EXPECT_EQ(board.user.macro2.trimmed(), "No macro here, mahn!");
  // The sub count of 3 differs from the stamp of 0 saved on the account, so the stamp is brought
  // up to 3 and all 80 newscan flags are set.
  EXPECT_EQ(board.user.sub_stamp, 3);
  EXPECT_EQ(board.user.sub_newscan.str(), std::string(80, '1'));

  // Hidden notices are cleared unseen.
  board.work.notices = "0005read your letter Aug 04\r";
  board.work.hide_readers = 1;
  EXPECT_TRUE(run());
  EXPECT_TRUE(board.user.notices.blank());
}

TEST_F(PostLogonTest, SpeedMismatchOnlyBetweenTwoRemoteSpeeds) {
  board.work.last_speed = 9600;
  EXPECT_TRUE(run());
  EXPECT_FALSE(shown("MISMATCH")) << "a local logon";
  // The stored 9600 is now compared with a remote 2400; the local run above had the same stored
  // speed and gave no warning.
  go_remote(2400);
  board.work.ansi = 1;
  EXPECT_TRUE(run("\r"));
  EXPECT_TRUE(shown("\xB3 MISMATCH warning!  Your last connection speed was: [09600]! \xB3"));
  // The time shown is that of the previous call, not of this one at 03:07 PM.
  EXPECT_TRUE(shown("\xB3 This call was logged and recorded at Aug 05, 1992 09:00 AM. \xB3"));
  EXPECT_EQ(activity(), "\r" + colour(4) + "MISMATCH: LAST log on speed -> 9600" + colour(0) + ",");
}

TEST_F(PostLogonTest, TheDailyBulletinAndTheMenuScreen) {
  test_pc.write_file(std::string(kText) + "DAILY.TXT", "Today's bulletin\r\n");
  board.counters.bulletin_marker = 999999999;
  board.work.expert = 0;
  bool menu = false;
  // Run as a dialogue because the keys answer successive pauses; menu is filled in by the lambda
  // and is valid only after run_to_end.
  testing::Dialogue d(test_pc, [&](platform::Pc&) { menu = run(); });
  ASSERT_TRUE(d.expect("Press [return] to continue .. "));
  d.type("\r");
  ASSERT_TRUE(d.expect("Today's bulletin"));
  ASSERT_TRUE(d.expect("Press [return] to continue .. "));
  d.type("\r");
  ASSERT_TRUE(d.expect("The main menu"));
  ASSERT_TRUE(d.run_to_end());
  EXPECT_TRUE(menu);

  board.work.security_level = 9;  // no bulletin below level 10
  board.work.expert = 1;
  // The check below searches the whole screen, so text left by the first run must be gone.
  test_pc.screen().cls();
  EXPECT_TRUE(run());
  EXPECT_FALSE(shown("Today's bulletin"));
}

TEST_F(PostLogonTest, WaitingMailIsOfferedFromLevelTen) {
  for (const int16_t level : {9, 10}) {
    test_pc.screen().cls();
    board.work.security_level = level;
    // Stored as five digits but shown as plain 1. Level 9 has the same mail waiting and must not
    // be told of it.
    board.work.mail_waiting = "00001";
    EXPECT_TRUE(run("N"));  // not now
    EXPECT_EQ(shown("You have 1 piece(s) of mail waiting."), level == 10) << level;
  }
}

}  // namespace
}  // namespace tw::lifecycle
