// The local status area: what the sysop sees of the account on line.
#include <gtest/gtest.h>

#include <optional>

#include "lifecycle/call_flow.h"
#include "platform/console/screen.h"
#include "users/account_fixture.h"

namespace tw::lifecycle {
namespace {

// The fixture puts an ordinary caller with account 7 on line, and each test changes only the
// fields it is about.
class StatusLineTest : public testing::AccountTest {
 protected:
  StatusLineTest() {
    board.user.name = "JOHN SMITH";
    board.user.phone = "555-555-1212";
    board.user.first_name = "Springfield, Il";
    board.user.birthdate = "09/11/69";
    board.user.calls = 12;
    board.user.security_level = 20;
    board.user.mail_sent = 1;
    board.call.account_number = 7;
    board.counters.caller_number = 1234;
  }
};

TEST_F(StatusLineTest, FourRowsForACallerAndTheWindowBelowThem) {
  board.call.remote_speed = 2400;
  // The cursor starts on row 3, inside the area about to be drawn, so it has to be moved out below
  // it.
  pc->screen().locate(3, 10);
  StatusLine(board);
  EXPECT_EQ(cells(1, 1, 20), " Name: JOHN SMITH (#");
  EXPECT_EQ(cells(1, 21, 2), "7)");
  EXPECT_EQ(cells(1, 63, 15), "Caller #: 1234 ");
  EXPECT_EQ(cells(2, 1, 19), "Phone: 555-555-1212");
  EXPECT_EQ(cells(2, 35, 10), "          ") << "not a new user";
  EXPECT_EQ(cells(2, 49, 8), "09/11/69");
  EXPECT_EQ(cells(2, 60, 16), "# of logons: 12 ");
  EXPECT_EQ(cells(3, 1, 22), "First: Springfield, Il");
  EXPECT_EQ(cells(3, 33, 15), " Speed: 02400  ");
  EXPECT_EQ(cells(3, 61, 15), "Sec. Level: 20 ");
  EXPECT_EQ(row(4), std::string(80, '\xC4'));
  EXPECT_EQ(attr(1, 2), platform::make_attribute(10, 0));
  EXPECT_EQ(attr(3, 34), platform::make_attribute(15, 1));
  EXPECT_EQ(attr(4, 1), platform::make_attribute(14, 0));
  EXPECT_EQ(pc->screen().window_top(), 5);
  EXPECT_EQ(pc->screen().window_bottom(), 24);
  EXPECT_EQ(pc->screen().cursor_row(), 6) << "the cursor comes back below the area";
  EXPECT_EQ(pc->screen().cursor_column(), 1);
}

TEST_F(StatusLineTest, SpeedTextsAndThePendingChat) {
  // Speeds are padded to five digits, so 300 becomes 00300. No speed at all means a local logon,
  // while a negative one is shown as 300.
  const struct {
    std::optional<int16_t> speed;
    const char* shown;
  } cases[] = {{2400, " Speed: 02400 "},         {300, " Speed: 00300 "},
               {14400, " Speed: 14400 "},        {1200, " Speed: 01200 "},
               {std::nullopt, " Speed: LOCAL "}, {-5, " Speed: 00300 "}};
  for (const auto& c : cases) {
    board.call.remote_speed = c.speed;
    StatusLine(board);
    EXPECT_EQ(cells(3, 33, 14), c.shown) << c.speed.value_or(0);
  }
  // The last speed of the loop is still set, so this shows that a pending chat call takes the
  // place of the speed.
  board.call.pages = 2;
  StatusLine(board);
  EXPECT_EQ(cells(3, 33, 14), " Chat Call ON ");
  EXPECT_EQ(attr(3, 33), platform::make_attribute(15, 1));
  // Pages while the sysop is away are no chat call.
  board.call.remote_speed = 1200;
  for (const int16_t pages : {int16_t{-1}, int16_t{-4}}) {
    board.call.pages = pages;
    StatusLine(board);
    EXPECT_EQ(cells(3, 33, 14), " Speed: 01200 ") << pages;
  }
}

TEST_F(StatusLineTest, OneRowForTheSysopsLocalLogon) {
  board.call.account_number = 1;
  // Only the first 20 characters of the name fit, which ends it at "THE SYSOP WITH A VER".
  board.user.name = "THE SYSOP WITH A VERY LONG NAME";
  // Each waiting message takes five characters, so these 20 give 4. The "0001" further down is
  // shorter than one entry and counts as no mail.
  board.user.mail_waiting = "00001000020000300004";
  pc->screen().locate(1, 1);
  StatusLine(board);
  EXPECT_EQ(cells(1, 1, 26), "THE SYSOP WITH A VER  (#1)");
  EXPECT_EQ(cells(1, 32, 44), "Local sysop logon           Mail waiting:  4");
  EXPECT_EQ(attr(1, 80), platform::make_attribute(15, 1));
  EXPECT_EQ(pc->screen().window_top(), 2);
  EXPECT_EQ(pc->screen().cursor_row(), 2);

  board.user.mail_waiting = "0001";
  StatusLine(board);
  EXPECT_EQ(cells(1, 60, 16), "No mail waiting.");

  // Detached, the caller is still shown as a caller.
  board.call.detached_caller_speed = 2400;
  StatusLine(board);
  EXPECT_EQ(cells(1, 1, 7), " Name: ");
}

TEST_F(StatusLineTest, BeforeAnyoneLogsOnOnlyTheRowBelowTheWindowIsBlanked) {
  // This is the one account field changed from the fixture, and with it at 0 the area is not drawn
  // although the account number is still 7.
  board.user.mail_sent = 0;
  pc->screen().locate(1, 1);
  pc->screen().print("wait screen text");
  pc->screen().locate(25, 1);
  pc->screen().print("stale");
  // The cursor is parked away from both texts, to show that blanking the bottom row puts it back
  // where it was.
  pc->screen().locate(12, 5);
  StatusLine(board);
  EXPECT_EQ(cells(1, 1, 16), "wait screen text");
  EXPECT_EQ(row(25), std::string(80, ' '));
  EXPECT_EQ(pc->screen().window_bottom(), 24) << "the row below the window stays out of it";
  EXPECT_EQ(pc->screen().cursor_row(), 12);
}

TEST_F(StatusLineTest, ADamagedRecordStaysInsideItsRows) {
  store::UserRecord& u = board.user;
  u.name = std::string(30, '\xFF');
  // Carriage return, bell, escape and colour codes must not move the cursor or clear the screen
  // when shown. The literal is split so that the 4 is not read as part of \x03.
  u.phone =
      "\r\n\x07\x1b[2J\x03"
      "4xxxxx";
  u.birthdate = "999999999999999";
  u.first_name = std::string(30, 'W');
  u.calls = -32768;
  u.security_level = 300;
  board.counters.caller_number = INT32_MIN;
  board.call.account_number = -32768;
  board.call.remote_speed = 32767;
  StatusLine(board);
  // The label fills columns 63 to 71, which leaves nine for the number: -2147483648 is cut to
  // "-21474836". The minus sign takes the place of the blank before a positive number.
  EXPECT_EQ(cells(1, 63, 18), "Caller #:-21474836") << "cut at column 80, no wrap";
  EXPECT_EQ(cells(2, 35, 10), "{NEW USER}");
  EXPECT_EQ(cells(3, 61, 16), "Sec. Level: 300 ");
  EXPECT_EQ(row(4), std::string(80, '\xC4'));
  // Row 5 is the first row of the window, where text that wrapped or ran on from the area would
  // show up.
  EXPECT_EQ(row(5), std::string(80, ' ')) << "nothing spilled past the area";
  EXPECT_EQ(pc->screen().window_top(), 5);
}

}  // namespace
}  // namespace tw::lifecycle
