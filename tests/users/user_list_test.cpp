// The user list, the lookup of an account by number or name, choosing a letter's recipient, and
// the caller's statistics.
#include "users/user_list.h"

#include <gtest/gtest.h>

#include "support/dialogue.h"
#include "terminal/colour_codes.h"
#include "users/account_fixture.h"

namespace tw::users {
namespace {

using testing::Dialogue;

// Checks the screens that read the user file and its alphabetical index: the lists, ask_user,
// mail_a_user and the statistics. Five accounts are laid down, number 3 deleted and number 5 on
// line, and run() wraps a call to the code under test in a dialogue. The listing reads the index
// and the account records, so tests that replace a file on disk call reopen() before they start.
// Results a body writes into local variables are read after run_to_end().
class UserListTest : public testing::AccountTest {
 protected:
  UserListTest() {
    add_user(1, "THE SYSOP", "SYS", 99);
    // The phone is set after add_user() has already written the record, so it and the speed need
    // the save_user(2) below to reach the file.
    add_user(2, "MARY SMITH", "PW", 20).phone = "312-555-1212";
    accounts[2].last_speed = 2400;
    save_user(2);
    add_user(3, "*-*", "", 0);
    add_user(4, "JOHN SMITHERS", "PW", 20);
    put_on_line(5, add_user(5, "ANN LEE", "PW", 20));
    board.user.ansi = 0;
    board.user.page_length = 0;
  }
  // The body is copied into the dialogue, but what it captures by reference is not, so those
  // variables must live until the dialogue has ended.
  [[nodiscard]] Dialogue run(std::function<void()> body) {
    return Dialogue(test_pc, [body](platform::Pc&) { body(); });
  }
};

TEST_F(UserListTest, TheListsSkipDeletedAccounts) {
  // An index entry for account 4 left over from before a registration took the number over.
  std::vector<store::IndexEntry> index =
      store::decode_records<store::IndexEntry>(test_pc.read_file(kAlpha));
  // The stale entry points to an account that is in use again, so checking the account alone would
  // list John Smithers twice. The entry's own name has to be looked at too.
  index.push_back({store::FixedText<30>("*-*!"), 4});
  test_pc.write_file(kAlpha, store::encode_records(index));
  // The file was replaced underneath the board, so it has to be opened again before the list reads
  // it.
  reopen();
  Dialogue d = run([this] { user_list(board); });
  ASSERT_TRUE(d.expect("(A)lphabetical, (S)equential, (F)ind, (Q)uit: "));
  d.type("A");
  ASSERT_TRUE(d.expect("Name of caller                   Last Logon   Speed  Area Code"));
  ASSERT_TRUE(d.expect(std::string(62, '-')));
  // Ann has no speed and no phone on record: the speed is filled with zeros and the area code left
  // blank. Mary's 2400 shows as 02400, and her 312 is taken from the front of the phone number.
  ASSERT_TRUE(d.expect("Ann Lee (#5)                    Aug 01, 1992  00000    (   )"));
  ASSERT_TRUE(d.expect("John Smithers (#4)"));
  ASSERT_TRUE(d.expect("Mary Smith (#2)                 Aug 01, 1992  02400    (312)"));
  ASSERT_TRUE(d.expect("The Sysop (#1)"));
  // The menu coming back means that the list is finished; looking for "*-*" earlier could miss a
  // line still to be printed.
  ASSERT_TRUE(d.expect("(Q)uit: "));
  EXPECT_FALSE(test_pc.screen_contains("*-*"));
  d.type("S");
  // Sequential order is by account number, 1, 2, 4, 5, where the alphabetical list ran from Ann
  // Lee to The Sysop.
  ASSERT_TRUE(d.expect("The Sysop (#1)"));
  ASSERT_TRUE(d.expect("Mary Smith (#2)"));
  ASSERT_TRUE(d.expect("John Smithers (#4)"));
  ASSERT_TRUE(d.expect("Ann Lee (#5)"));
  d.type("F");
  ASSERT_TRUE(d.expect("Enter match letters of the user's name."));
  // The letters may stand anywhere in the name: SMITH finds both SMITHERS and SMITH, again in
  // alphabetical order.
  d.type("SMITH\r");
  ASSERT_TRUE(d.expect("Searching for:  [SMITH] ... "));
  ASSERT_TRUE(d.expect("John Smithers (#4)"));
  ASSERT_TRUE(d.expect("Mary Smith (#2)"));
  d.type("F");
  d.type("ZZZ\r");
  ASSERT_TRUE(d.expect("Nothing found!"));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

TEST_F(UserListTest, AnAnsiCallerGetsTheTable) {
  board.user.ansi = 1;
  // The table's frame and headings come from responses 21 to 24, which the fixture's file lacks.
  // This replaces that file as a whole, and reopen() makes the board read the new one.
  test_pc.write_file(kResponse, store::build_response_file(
                                    {{21, "TOP"}, {22, "HEAD"}, {23, "UNDER"}, {24, "BOTTOM"}}));
  reopen();
  Dialogue d = run([this] { user_list(board); });
  d.type("F");
  d.type("MARY\r");
  ASSERT_TRUE(d.expect("UNDER"));
  // B3 is the vertical line in the PC character set. The blank after it also ends the hex escape,
  // which would otherwise take in a following letter from A to F.
  ASSERT_TRUE(d.expect("      \xB3 Mary Smith (#2)"));
  ASSERT_TRUE(d.expect("\xB3 Aug 01, 1992 \xB3 02400 \xB3 (312) \xB3"));
  ASSERT_TRUE(d.expect("BOTTOM"));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

TEST_F(UserListTest, AnEmptyIndexSaysSo) {
  // The user file still holds its accounts, so the message depends on the index being empty and
  // not on the number of users.
  test_pc.write_file(kAlpha, "");
  reopen();
  Dialogue d = run([this] { user_list(board); });
  d.type("A");
  ASSERT_TRUE(d.expect("This is a new setup : the userlist is empty now."));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

// A result above 0 is the account chosen, 0 means that nobody was chosen, and -1 that the caller
// quit. A typed -2 comes back as -2 with no message.
TEST_F(UserListTest, AskUserByNumberNameAndPartOfAName) {
  struct Case {
    const char* typed;  // keys after "  /> "
    const char* shown;
    int32_t result;
  };
  // A part of a name offers its matches in turn, with No as the default: for SMITH, N passes over
  // John Smithers and Y takes Mary Smith. A number or an exact name is confirmed by the caller's
  // question instead, where Enter means yes.
  const Case cases[] = {
      {"3\r", "That user was deleted.", 0},
      {"5\r", "Sorry, but that is you!", 0},
      {"9\r", "That account does not exist.", 0},
      {"Q\r", "", -1},
      {"-2\r", "", -2},
      {"M*RY\r", "Can't have asterisks in names.", 0},
      {"ANN LEE\r", "Sorry, but that is you!", 0},
      {"2\r\r", " (Mary Smith)", 2},                   // confirmed with Enter (yes)
      {"2\rN", "Send letter? [Y/n]: ", 0},             // not confirmed
      {"MARY SMITH\r\r", " (#2)", 2},                  // the exact name
      {"SMITH\rNY", "Name -> [Mary Smith  (#2)]", 2},  // the second offer taken, unasked
      {"SMITH\rQ", "Is this right? [y/N/q]: ", -1},
      {"LEE\r", "Your account!", 0},
      {"NOBODY\r", "That user does not exist.", 0},
  };
  for (const Case& c : cases) {
    // Cleared for each case, or a text left by an earlier one could satisfy the check at the end.
    test_pc.screen().cls();
    // No case expects 99, so a result that was not set shows up as a failure.
    int32_t result = 99;
    Dialogue d = run([&] { result = ask_user(board, "Send letter?"); });
    ASSERT_TRUE(d.expect("  /> ")) << c.typed;
    d.type(c.typed);
    ASSERT_TRUE(d.run_to_end()) << c.typed;
    EXPECT_EQ(result, c.result) << c.typed;
    EXPECT_TRUE(test_pc.screen_contains(c.shown)) << c.typed;
  }
}

TEST_F(UserListTest, MailingAUserHandsTheChoiceToTheLetterWriter) {
  int16_t recipient = 0;
  board.send_letter = [&recipient](board::Board&, int16_t to, std::string_view,
                                   std::span<const std::string>) { recipient = to; };
  Dialogue d = run([this] { mail_a_user(board); });
  ASSERT_TRUE(d.expect("Enter name or account # of user to send mail to, Q/Quit"));
  d.type("NOBODY\r");  // nothing chosen: asked again
  ASSERT_TRUE(d.expect("That user does not exist."));
  ASSERT_TRUE(d.expect("of user to send mail to, Q/Quit"));
  // The first Enter ends the number, the second says yes to the confirmation.
  d.type("4\r\r");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(recipient, 4);

  Dialogue quit = run([this] { mail_a_user(board); });
  quit.type("Q\r");
  ASSERT_TRUE(quit.expect("No mail sent.."));
  ASSERT_TRUE(quit.run_to_end());

  // The caller's level of 20 was enough above. At 9 the refusal comes before a name is asked for,
  // so no key is typed.
  board.user.security_level = 9;
  Dialogue refused = run([this] { mail_a_user(board); });
  ASSERT_TRUE(refused.expect("Sorry, you can not yet send mail."));
  ASSERT_TRUE(refused.run_to_end());
}

TEST_F(UserListTest, TheStatisticsScreen) {
  store::UserRecord& u = board.user;
  u.calls = 12;
  u.last_caller_number = 700;
  u.posts = 3;
  u.mail_sent = 4;
  u.mail_received = 6;
  u.upload_kbytes = 120;
  u.download_kbytes = 340;
  u.total_minutes = 100;
  // 3720 seconds from earlier calls are 1 hour 2 minutes. The 7 minutes of this call are added,
  // which gives the 1 hrs, 9 min, 0 sec on the screen.
  u.seconds_today = 3600 + 120;
  u.calls_today = 2;
  // Seconds since midnight, 54000. The same 7 minutes turn the 100 total minutes into 107.
  const int32_t logon = 15 * 3600;  // 7 minutes before the test clock's 15:07
  Dialogue d = run([&] { show_statistics(board, 812, logon); });
  ASSERT_TRUE(d.expect("      Your name is:  Ann Lee"));
  ASSERT_TRUE(d.expect("    Security level:  20"));
  ASSERT_TRUE(d.expect("  You are caller #:  812"));
  ASSERT_TRUE(d.expect("  Your last call #:  700"));
  ASSERT_TRUE(d.expect(" Date of last call:  Aug 01, 1992 10:00 A"));
  ASSERT_TRUE(d.expect("     Time on today:  1 hrs, 9 min, 0 sec."));
  ASSERT_TRUE(d.expect("  # of calls today:  2"));
  ASSERT_TRUE(d.expect("  Mail pieces sent:  4           # of uploaded K:  120"));
  ASSERT_TRUE(d.expect("     Mail received:  6           # of download K:  340"));
  ASSERT_TRUE(d.expect("   Total time here:  107 minutes."));
  ASSERT_TRUE(d.run_to_end());

  // With no calls counted today, both the time and the call count for today are left out.
  u.calls_today = 0;
  // The first screen held "today" twice, so it has to be gone before its absence can be checked.
  test_pc.screen().cls();
  Dialogue first = run([&] { show_statistics(board, 812, logon); });
  ASSERT_TRUE(first.run_to_end());
  EXPECT_FALSE(test_pc.screen_contains("today"));
}

}  // namespace
}  // namespace tw::users
