// Several calls in one host loop: each call ends in a restart that reads the board from disk
// again, with the serial port open throughout; Q ends the loop, and only a Q typed there.
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/store_access.h"
#include "lifecycle/start_up.h"
#include "platform/console/keyboard.h"
#include "store/system/counters_file.h"
#include "support/board_fixture.h"

namespace tw::testing {
namespace {

// Runs the whole host loop against a scripted modem, then saves the counters to a disk that is
// nearly full. The first test keeps one dialogue through two calls, so the restarts happen
// underneath it. The second loads a board from the fixture's disk, changes its counters in memory
// and checks what the save leaves in the file.
TEST(HostLoopCalls, CallAfterCallUntilTheSysopQuits) {
  TestBoard b;
  b.add_user(make_user("SYSOP", "SECRET", 99));
  Dialogue d(b.test_pc(), b.host_loop());
  b.modem().attach(d);
  for (int call = 1; call <= 2; ++call) {
    ASSERT_TRUE(d.expect("Modem - COM1"));
    d.advance(2);
    b.modem().ring(d);
    ASSERT_TRUE(d.expect(" User connected at: 2400 Baud"));
    ASSERT_TRUE(d.expect_remote("Can you see ANSI graphics? "));
    b.modem().caller_hangs_up(&d);
    ASSERT_TRUE(d.expect("Bye..."));
  }
  ASSERT_TRUE(d.expect("Modem - COM1"));
  // The two hang-ups ended two runs; the third is already waiting for a call, before Q is typed.
  EXPECT_EQ(b.runs(), 3);
  EXPECT_TRUE(b.port().is_open()) << "the port stays open across the restarts";
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(b.last_end()->status, 0);
}

// The caller hangs up while the sysop has him on hold: the sysop's Q still resumes the call
// (which then ends for the lost carrier); it never reaches the wait screen, where Q quits.
TEST(HostLoopCalls, TheSysopsQOnHoldNeverReachesTheWaitScreen) {
  TestBoard b;
  store::UserRecord sysop = make_user("THE SYSOP", "SECRET", 99);
  sysop.ansi = 0;
  b.add_user(sysop);
  Dialogue d(b.test_pc(), b.host_loop());
  b.modem().attach(d);
  ASSERT_TRUE(d.expect("Modem - COM1"));
  d.advance(2);
  b.modem().ring(d);
  ASSERT_TRUE(d.expect_remote("Can you see ANSI graphics? [y/N]: "));
  b.modem().caller_types("N", &d);
  ASSERT_TRUE(d.expect_remote("Enter name/#: "));
  b.modem().caller_types("1\r", &d);
  ASSERT_TRUE(d.expect_remote("    Password: "));
  b.modem().caller_types("SECRET\r", &d);
  ASSERT_TRUE(d.expect_remote("Press [return] to continue .. "));
  b.modem().caller_types("\r", &d);
  ASSERT_TRUE(d.expect_remote("<Main menu><?/Hlp>: "));

  d.type(platform::extended_key(platform::scan::kF1));
  ASSERT_TRUE(d.expect("Choose: "));
  b.modem().caller_hangs_up(&d);
  d.advance(30);
  d.type("Q");
  ASSERT_TRUE(d.expect("Bye..."));
  ASSERT_TRUE(d.expect("Modem - COM1"));
  d.advance(5);
  ASSERT_FALSE(d.finished()) << "the sysop's Q quit the board";
  EXPECT_EQ(b.runs(), 2);
  EXPECT_EQ(b.user(1).last_speed, 2400) << "the call ended and was saved";
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

TEST(SaveCounters, RewritesBbsdataWholeAndReadsBack) {
  TestBoard tb;
  tb.add_user(make_user("SYSOP", "SECRET", 99));
  board::Board b(tb.pc(), tb.port());
  lifecycle::set_start_paths(b);
  ASSERT_EQ(lifecycle::load_board(b), lifecycle::LoadResult::kLoaded);
  b.counters.caller_number = 123456;
  b.counters.uploader_credit_factor = 0.5F;
  b.counters.last_caller = "Jane \"JJ\" Doe";
  b.counters.sysop_password = "MAGIC";
  board::save_counters(b);
  EXPECT_EQ(tb.counters(), b.counters);
  // The factor 0.5 is written as .5, without a leading zero.
  EXPECT_NE(tb.test_pc().read_file("C:\\TWBBS\\BBSDATA.@SC").find(",.5,"), std::string::npos);

  // The save must fail without having touched the existing file, so it may not empty that file
  // before it knows the new text fits.
  tb.pc().dos().limit_free_space('C', 10);
  const std::string before = tb.test_pc().read_file("C:\\TWBBS\\BBSDATA.@SC");
  b.counters.caller_number = 1;
  EXPECT_THROW(board::save_counters(b), platform::RuntimeError);
  EXPECT_EQ(tb.test_pc().read_file("C:\\TWBBS\\BBSDATA.@SC"), before) << "the old file stays";
}

}  // namespace
}  // namespace tw::testing
