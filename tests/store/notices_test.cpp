/*
 * Checks how a notice is built, appended to a user's record, or refused. A small user file holds
 * three accounts, and account 2 is the caller whose number opens the notice. The tests call
 * add_notice and then read the recipient's record back from the file, so they judge what was
 * stored as well as what was returned. A refusal can depend on the caller's record in memory or on
 * the recipient's record on disk, so the table of cases sets up both anew each time.
 */
#include "store/users/notices.h"

#include <gtest/gtest.h>

#include <string>

#include "board/store_access.h"
#include "store/kit/time_helpers.h"
#include "store_fixture.h"

namespace tw::store {
namespace {

// The file record of account 2 is also loaded into board.user, as for a logged-on caller. That
// copy does not follow later changes to the file by itself, so tests that recreate the users must
// load it again.
class NoticesTest : public StoreTest {
 protected:
  NoticesTest() {
    make_users({"SYSOP", "READER", "OWNER"});
    board.call.account_number = 2;
    board.user = read_user(board, 2);
  }
  std::string notices_of(int account) { return read_user(board, account).notices.trimmed(); }
  std::string stamp() { return DateStamp(pc.pc().clock()).substr(0, 6); }
};

// A notice is the caller's account in four digits, the text, a blank, the six-character stamp and
// a CR. A second one goes after the first, and blanks inside the text stay as they are.
TEST_F(NoticesTest, ANoticeNamesTheReaderAndTheDay) {
  ASSERT_TRUE(add_notice(board, 3, "read and deleted your mail"));
  EXPECT_EQ(notices_of(3), "0002read and deleted your mail " + stamp() + "\r");
  ASSERT_TRUE(add_notice(board, 3, "downloaded GAME.ZIP     on"));
  EXPECT_EQ(notices_of(3), "0002read and deleted your mail " + stamp() + "\r" +
                               "0002downloaded GAME.ZIP     on " + stamp() + "\r");
}

TEST_F(NoticesTest, NoticesThatMustNotOrCannotBeLeft) {
  struct Case {
    const char* what;
    void (*set_up)(board::Board&, UserRecord& recipient);
    int recipient;
    bool added;
  };
  const Case cases[] = {
      {"anonymous reader", [](board::Board& b, UserRecord&) { b.user.read_anonymously = 1; }, 3,
       false},
      {"anonymous reader, recipient above 90",
       [](board::Board& b, UserRecord& r) {
         b.user.read_anonymously = 1;
         r.security_level = 91;
       },
       3, true},
      {"recipient hides readers", [](board::Board&, UserRecord& r) { r.hide_readers = 1; }, 3,
       false},
      {"? restriction below 98",
       [](board::Board&, UserRecord& r) {
         r.restrictions = "A?";
         r.security_level = 97;
       },
       3, false},
      {"? restriction at 98",
       [](board::Board&, UserRecord& r) {
         r.restrictions = "?";
         r.security_level = 98;
       },
       3, true},
      {"no room for the whole notice",
       [](board::Board&, UserRecord& r) { r.notices = std::string(384 - 18, 'n'); }, 3, false},
      {"just room", [](board::Board&, UserRecord& r) { r.notices = std::string(384 - 19, 'n'); }, 3,
       true},
      {"account 0", [](board::Board&, UserRecord&) {}, 0, false},
      {"past the user file", [](board::Board&, UserRecord&) {}, 4, false},
  };
  for (const Case& c : cases) {
    make_users({"SYSOP", "READER", "OWNER"});
    // Reloading the caller clears a read_anonymously flag that an earlier case set in memory.
    board.user = read_user(board, 2);
    UserRecord owner = read_user(board, 3);
    c.set_up(board, owner);
    write_user(board, 3, owner);
    // Taken after the recipient is written, so a refused notice must leave the user file equal to
    // this byte for byte.
    const std::string before = pc.read_file(kUsers);
    // The 19 bytes are 4 for the account, 7 for "read it", 1 blank, 6 for the stamp and 1 CR. With
    // 365 bytes taken the notice ends exactly at 384; with 366 it would need 385 and is refused
    // whole, not cut.
    EXPECT_EQ(add_notice(board, c.recipient, "read it"), c.added)
        << c.what;  // 19 bytes as a notice
    if (!c.added) {
      EXPECT_TRUE(pc.read_file(kUsers) == before) << c.what;
    }
    if (c.added) {
      EXPECT_LE(notices_of(3).size(), 384u) << c.what;
    }
  }
}

// When the recipient is the caller, file and board.user must agree; an outdated copy written back
// later would wipe out the notice.
TEST_F(NoticesTest, TheCallersOwnAccountGetsTheNoticeInMemoryToo) {
  ASSERT_TRUE(add_notice(board, 2, "read your mail"));
  EXPECT_EQ(board.user.notices.trimmed(), "0002read your mail " + stamp() + "\r");
  EXPECT_EQ(notices_of(2), board.user.notices.trimmed());
}

}  // namespace
}  // namespace tw::store
