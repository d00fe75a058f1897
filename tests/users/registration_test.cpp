// New-user registration: the questions and their refusals, the gates before the account, and
// what gets written.
#include "users/registration.h"
#include "board/store_access.h"

#include <gtest/gtest.h>

#include "store/system/system_counters.h"
#include "store/users/user_file.h"
#include "support/dialogue.h"
#include "terminal/colour_codes.h"
#include "users/account_fixture.h"

namespace tw::users {
namespace {

using terminal::colour;
using testing::Dialogue;

// Drives register_new_user through typed dialogues and checks what it leaves in the user file, the
// counters, the activity log and the call state. registration() starts it with a chosen new-user
// password, and answer_questions() carries it past the personal password, so a test can spell out
// just the part it is about. Both sides share the fixture's board: what a test sets there
// beforehand is what registration starts from, and stored results are read after run_to_end().
// LaterRegistrationTest adds seven accounts, so the caller is no longer the first user and has to
// get a letter to the sysop stored before the account is opened.
class RegistrationTest : public testing::AccountTest {
 protected:
  // The password selects the gate: "*-*" goes straight to the questions, "*=*" turns new users
  // away, and other text is asked for first. It is captured by copy because the lambda is still
  // used after this function has returned.
  [[nodiscard]] Dialogue registration(std::string password = "*-*") {
    return Dialogue(test_pc,
                    [this, password](platform::Pc&) { register_new_user(board, password, 10, 5); });
  }
  // The questions up to the password, answered at once.
  static void answer_questions(Dialogue& d, std::string_view name = "JOHN SMITH") {
    // An ASSERT in a helper returns from the helper alone, so after a failure here the calling
    // test carries on with its next line.
    ASSERT_TRUE(d.expect("complete REAL name"));
    d.type(std::string(name) + "\r");
    ASSERT_TRUE(d.expect("are you calling from?"));
    d.type("SPRINGFIELD, IL\r");
    ASSERT_TRUE(d.expect("###-###-####"));
    d.type("555-555-1212\r");
    ASSERT_TRUE(d.expect("(Month=9, Day=11, Year=1969)"));
    d.type("09/11/69\r");
    ASSERT_TRUE(d.expect("Do you want ANSI graphics? [y/N]: "));
    // With N for ANSI the full-screen editor question is not asked, and the next prompt is the
    // field review. The test that answers Y here gets the extra question.
    d.type("N");
    ASSERT_TRUE(d.expect("Enter field, type [Y] if everything is OK: "));
    d.type("Y");
    ASSERT_TRUE(d.expect("Please choose your personal password"));
    // The password step takes three answers: the word, Y to accept it, and the word a second time.
    // Text answers end in Enter, while Y and N are single keys without one.
    d.type("SECRET\rY");
    d.type("SECRET\r");
  }
};

// Walks the longest path, with a refused answer before most good ones. After a refusal the same
// question stands again, so the next answer can be typed at once.
TEST_F(RegistrationTest, TheFirstUserBecomesTheSysopAfterTheRefusalsOfEachQuestion) {
  Dialogue d = registration();
  ASSERT_TRUE(d.expect("Enter your complete REAL name."));
  const struct {
    const char* typed;
    const char* refusal;
  } names[] = {{"ABC", "Names must be at least four characters long."},
               {"J*HN", "No asterisks allowed in names."},
               {"JOHN  SMITH", "Only ONE space allowed in names."}};
  for (const auto& n : names) {
    d.type(std::string(n.typed) + "\r");
    ASSERT_TRUE(d.expect(n.refusal)) << n.typed;
  }
  // Typed in small letters on purpose: the review shows "John Smith" and the record keeps "JOHN
  // SMITH", while the city is kept in mixed case.
  d.type("john smith\r");
  ASSERT_TRUE(d.expect("What city and state are you calling from?"));
  d.type("NY\r");
  ASSERT_TRUE(d.expect("Responses must be at least three characters long."));
  d.type("springfield, il\r");
  // This has 12 characters, as a good number does, but the second dash is in the wrong place, so
  // the length alone is not enough to pass.
  d.type("555-1212-000\r");
  ASSERT_TRUE(d.expect("Phone numbers must be typed in the correct form."));
  d.type("555-555-1212\r");
  // A month of 00 is refused. The 9/11/69 that follows is accepted and filled up to 09/11/69, as
  // the review shows.
  d.type("00/11/69\r");
  ASSERT_TRUE(d.expect("Birthdates must be typed in the correct form."));
  d.type("9/11/69\r");
  ASSERT_TRUE(d.expect("Do you want ANSI graphics? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect("Use a full-screen editor? [Y/n]: "));
  d.type("N");
  ASSERT_TRUE(d.expect("You may change any field, from 1 to 5."));
  ASSERT_TRUE(d.expect("  N  Your complete name is:   John Smith"));
  ASSERT_TRUE(d.expect("  F   You are calling from:   Springfield, Il"));
  ASSERT_TRUE(d.expect("  B  Your date of birth is:   09/11/69"));
  ASSERT_TRUE(d.expect("  A   ANSI/VT100 emulation:   Enabled"));
  ASSERT_TRUE(d.expect("  E Use full screen editor:   No"));
  d.type("B");
  d.type("13/45/69\r");  // only non-zero is asked for
  ASSERT_TRUE(d.expect("  B  Your date of birth is:   13/45/69"));
  d.type("Y");
  // The fixture lays down no NEWUSER.TXT. The missing text is reported and registration goes on to
  // the password.
  ASSERT_TRUE(d.expect("Filename 'C:\\TWBBS\\TEXT\\NEWUSER.TXT' not found!"));
  d.type("SECRET\rY");
  d.type("SECRET\r");
  ASSERT_TRUE(d.expect("First user note."));
  ASSERT_TRUE(d.expect("Your account number is:  1"));
  ASSERT_TRUE(d.expect("      Your password is:  SECRET"));
  ASSERT_TRUE(d.expect("     Write that down! "));
  d.type("\r");
  ASSERT_TRUE(d.expect("Welcome one."));
  d.type("\r");
  ASSERT_TRUE(d.run_to_end());

  EXPECT_FALSE(board.call.ending());
  EXPECT_EQ(board.call.account_number, 1);
  // Registration asks for an index rebuild through this flag. The fixture's add_user() updates the
  // index itself, which is why the flag can be read here as registration's own doing.
  EXPECT_EQ(board.call.index_rebuild_due, 1);
  EXPECT_EQ(board.counters.user_count, 1);
  // Read back from the file, since the count in memory would be right even if it had not been
  // saved.
  EXPECT_EQ(store::parse_system_counters(test_pc.read_file(kCounters)).user_count, 1);
  const store::UserRecord stored = board::read_user(board, 1);
  EXPECT_EQ(stored, board.user);
  EXPECT_EQ(stored.name.trimmed(), "JOHN SMITH");
  // The answer to the city question is kept in first_name, whatever the field is called.
  EXPECT_EQ(stored.first_name.trimmed(), "Springfield, Il");
  EXPECT_EQ(stored.phone.trimmed(), "555-555-1212");
  EXPECT_EQ(stored.birthdate.trimmed(), "13/45/69");
  EXPECT_EQ(stored.password.trimmed(), "SECRET");
  // The first account gets 99 although the board's new_user_level is 10; account 7 in the later
  // test gets the 10.
  EXPECT_EQ(stored.security_level, 99);
  // No letter is written in this test, yet the first account starts at 1. A later account gets its
  // 1 from the letter to the sysop.
  EXPECT_EQ(stored.mail_sent, 1);
  EXPECT_EQ(stored.hack_count, 0);
  EXPECT_EQ(stored.macro1.trimmed(), "John Smith");
  EXPECT_EQ(stored.last_call.trimmed(), "Never");
  EXPECT_EQ(stored.file_points, 5);
  EXPECT_EQ(stored.clear_screens, 1);
  EXPECT_EQ(stored.long_descriptions, 1);
  EXPECT_EQ(stored.ansi, 1);
  EXPECT_EQ(activity(), "");
}

// Peeking at a name leaves another record in board.user. Registration must start from a clean
// record, or that user's limits, points and notices would pass to the new one.
TEST_F(RegistrationTest, ANamePeekedAtBeforeNewLeavesNothingInTheNewRecord) {
  board.user.max_calls_per_day = 3;
  board.user.granted_points = 500;
  board.user.notices = "0002read your mail\r";
  // A byte outside the named fields is marked too, so that clearing the known fields one by one
  // would not pass.
  board.user.unused_1528[0] = 'Z';
  board.call.peek_record = true;
  Dialogue d = registration();
  answer_questions(d);
  // One Enter leaves the account number screen, the other the welcome text that follows for the
  // first user.
  d.type("\r\r");
  ASSERT_TRUE(d.run_to_end());
  const store::UserRecord stored = board::read_user(board, 1);
  EXPECT_EQ(stored.max_calls_per_day, 0);
  EXPECT_EQ(stored.granted_points, 0);
  EXPECT_TRUE(stored.notices.blank());
  EXPECT_EQ(stored.unused_1528[0], '\0');
}

TEST_F(RegistrationTest, ClosedOrPasswordProtected) {
  {
    Dialogue d = registration("*=*");
    ASSERT_TRUE(d.expect("Sorry, no new users are allowed onto this system!"));
    ASSERT_TRUE(d.run_to_end());
    EXPECT_TRUE(board.call.ending());
  }
  // The first dialogue ended the call. Without this the second registration would start on a call
  // that is already ending.
  board.call.carry_on();
  Dialogue d = registration("letmein");
  ASSERT_TRUE(d.expect("Private board."));
  ASSERT_TRUE(d.expect("Ask the sysop."));
  // Four answers give three log entries: "X" is passed over without being logged, and the third
  // real guess closes the call.
  for (const char* typed : {"X", "GUESS1", "GUESS2", "GUESS3"}) {
    ASSERT_TRUE(d.expect("Password: "));
    d.type(std::string(typed) + "\r");
  }
  ASSERT_TRUE(d.expect("Too many attempts.."));
  ASSERT_TRUE(d.run_to_end());
  EXPECT_TRUE(board.call.ending());
  const std::string entry =
      "\r" + colour(4) + "LOGON (newuser): INCORRECT Newuser Password" + colour(0) + ",";
  EXPECT_EQ(activity(), entry + entry + entry) << "a one-letter answer is ignored";
  // The fixture writes no counters file, so finding one would mean that a refused caller had
  // changed the counters on disk.
  EXPECT_FALSE(test_pc.file_exists(kCounters));
}

// 32767 accounts leave no account number for another one unless a deleted account can be reused.
TEST_F(RegistrationTest, AFullUserFileIsClosedUnlessAnAccountWasDeleted) {
  // Account 1 is really written, then the count is raised to 32767, the largest int16_t, without
  // laying down the accounts between.
  add_user(1, "THE SYSOP", "SYS", 99);
  board.counters.user_count = INT16_MAX;
  {
    Dialogue d = registration();
    ASSERT_TRUE(d.expect("Sorry, no new users are allowed onto this system!"));
    ASSERT_TRUE(d.run_to_end());
  }
  EXPECT_TRUE(board.call.ending());
  EXPECT_EQ(board.counters.user_count, INT16_MAX);
  EXPECT_FALSE(test_pc.file_exists(kCounters));

  // The name "*-*" marks a deleted account. Its number can be given out again, so registration
  // opens although the count is still at its limit.
  add_user(2, "*-*", "", 0);
  board.counters.user_count = INT16_MAX;
  board.call.carry_on();
  Dialogue d = registration();
  ASSERT_TRUE(d.expect("Enter your complete REAL name."));
}

TEST_F(RegistrationTest, TheRightNewUserPasswordOpensTheQuestions) {
  Dialogue d = registration("letmein");
  ASSERT_TRUE(d.expect("Password: "));
  // The board's password is in small letters and the answer in capitals: case does not matter.
  d.type("LETMEIN\r");
  ASSERT_TRUE(d.expect("That was correct."));
  ASSERT_TRUE(d.expect("complete REAL name"));
  // OFF is shorter than the four letters a name needs, yet it ends the call and is not refused as
  // a name, so it has to be recognised before the length check.
  d.type("OFF\r");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_TRUE(board.call.ending());
}

// A line matches anywhere in the name: SMITH is found inside SMITHSON. The check comes after the
// password step, so the caller has answered everything before being refused.
TEST_F(RegistrationTest, TheHateListRefusesNamesHoldingALine) {
  test_pc.write_file(std::string(kText) + "HATELIST.TXT",
                     "; names we will not have\r\nsmith ; a remark, ignored\r\n\r\nSMITH\r\n");
  Dialogue d = registration();
  answer_questions(d, "JOHN SMITHSON");
  ASSERT_TRUE(d.expect("Please wait .. "));
  ASSERT_TRUE(d.expect(" WHOOPS! "));
  ASSERT_TRUE(d.run_to_end());
  EXPECT_TRUE(board.call.ending());
  EXPECT_EQ(activity(), "\r" + colour(4) + "LOGON (newuser): HATED-USER refused: [JOHN SMITHSON]" +
                            colour(0) + ",");
  EXPECT_EQ(board.counters.user_count, 0);
  // A missing file and an empty one both pass, as either means that no record was written.
  EXPECT_FALSE(test_pc.file_exists(kUsers) && !test_pc.read_file(kUsers).empty());
}

// A board with accounts 1 to 7, account 7 deleted.
class LaterRegistrationTest : public RegistrationTest {
 protected:
  // Accounts 2 to 6 become USER C to USER G, since the letter is 'A' + n: 2 gives C and 6 gives G.
  // Account 7 brings the user count to 7.
  LaterRegistrationTest() {
    add_user(1, "THE SYSOP", "SYS", 99);
    for (int n = 2; n <= 6; ++n)
      add_user(n, "USER " + std::string(1, static_cast<char>('A' + n)), "PW", 20);
    add_user(7, "*-*", "", 0);
  }
};

TEST_F(LaterRegistrationTest, ALaterUserWritesTheSysopALetterAndTakesADeletedAccount) {
  struct Sent {
    int16_t recipient = 0;
    std::string subject;
    int16_t sender = 0;
    std::string sender_name;
  } sent;
  // Stands in for the letter writer and notes who is on line while it runs. Raising mail_sent is
  // how it reports a stored letter; without that registration opens no account.
  board.send_letter = [&sent](board::Board& b, int16_t recipient, std::string_view subject,
                              std::span<const std::string>) {
    sent = {recipient, std::string(subject), b.call.account_number, b.call.user_name};
    ++b.user.mail_sent;
  };
  Dialogue d = registration();
  ASSERT_TRUE(d.expect("complete REAL name"));
  d.type("THE SYSOP\r");
  ASSERT_TRUE(d.expect("Sorry, that name is taken."));
  answer_questions(d, "NEW PERSON");
  ASSERT_TRUE(d.expect("Your account number is:  7"));
  d.type("\r");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(sent.recipient, 1);
  EXPECT_EQ(sent.subject, "");
  EXPECT_EQ(sent.sender, 7) << "the letter names the new account";
  EXPECT_EQ(sent.sender_name, "New Person");
  EXPECT_FALSE(board.call.ending());
  // The count stays at 7 because the deleted account's number is reused and no account 8 is added.
  EXPECT_EQ(board.counters.user_count, 7);
  const store::UserRecord stored = board::read_user(board, 7);
  EXPECT_EQ(stored.name.trimmed(), "NEW PERSON");
  EXPECT_EQ(stored.security_level, 10);
  EXPECT_EQ(stored.mail_sent, 1);
}

TEST_F(LaterRegistrationTest, WithoutTheLetterNoAccountIsOpened) {
  const struct {
    const char* what;
    bool hangs_up;
    const char* shown;
    const char* logged;
  } cases[] = {
      {"hung up", true, "", "LOGON (newuser): User hung up: [NEW PERSON]"},
      {"not stored", false,
       "Your letter to the sysop could not be stored, so no account was opened.",
       "LOGON (newuser): No mail to the sysop, account not opened: [NEW PERSON]"},
  };
  // The whole file is compared afterwards, so even a change inside the deleted record of account 7
  // would show.
  const std::string users_before = test_pc.read_file(kUsers);
  for (const auto& c : cases) {
    board.activity.reset();
    board.call.carry_on();
    board.send_letter = [&c](board::Board& b, int16_t, std::string_view,
                             std::span<const std::string>) {
      // When the caller does not hang up, the stub returns with mail_sent unchanged, which
      // registration takes as a letter that was not stored.
      if (c.hangs_up) b.call.end_call(board::CallEnd::kCarrierLost);
    };
    Dialogue d = registration();
    answer_questions(d, "NEW PERSON");
    if (*c.shown != 0) {
      ASSERT_TRUE(d.expect(c.shown)) << c.what;
    }
    ASSERT_TRUE(d.run_to_end());
    EXPECT_TRUE(board.call.ending()) << c.what;
    EXPECT_EQ(board.counters.user_count, 7) << c.what;
    // The account number is already set while the letter is written, as the test above shows, so
    // it must be back at 0 when the account is not opened.
    EXPECT_EQ(board.call.account_number, 0) << c.what;
    EXPECT_EQ(test_pc.read_file(kUsers), users_before) << c.what;
    EXPECT_FALSE(test_pc.file_exists(kCounters)) << c.what;
    EXPECT_EQ(board.call.index_rebuild_due, 0) << c.what;
    EXPECT_NE(activity().find("\r" + colour(4) + c.logged), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace tw::users
