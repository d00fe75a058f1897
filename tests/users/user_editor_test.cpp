// The sysop's user editor: when it opens, its screen, the fields and their checks, the
// restriction letters, deleting an account with its mail, and when changes are saved.
#include "users/user_editor.h"
#include "board/store_access.h"

#include <gtest/gtest.h>

#include "store/mail/mail_file.h"
#include "support/dialogue.h"
#include "users/account_fixture.h"

namespace tw::users {
namespace {

using testing::Dialogue;

// Runs edit_user on a small board and checks the screen, the key it returns and the records it
// leaves behind. The sysop is on line as account 1, account 2 is the one mostly edited and account
// 3 is deleted. Edits are made in a work copy and reach the user file when the editor is left, so
// the tests type field keys, wait for the prompt to return, leave, and then read the record back.
// Opening the caller's own account needs the hot-key menu state set on the board first.
class UserEditorTest : public testing::AccountTest {
 protected:
  UserEditorTest() {
    lay_mail_file();
    add_user(1, "THE SYSOP", "SYS", 99);
    // The reference stays good while more accounts are added, as a std::map does not move its
    // elements. The changes made through it reach the file with save_user(2).
    store::UserRecord& mary = add_user(2, "MARY SMITH", "PW", 20);
    mary.phone = "312-555-1212";
    mary.first_name = "Mary";
    mary.birthdate = "09/11/69";
    mary.calls = 42;
    mary.seconds_today = 600;
    mary.last_call = "Aug 05, 1992 09:00 A";  // today
    save_user(2);
    add_user(3, "*-*", "", 0);
    board.call.account_number = 1;
    board.user = accounts[1];
  }
  // A last_key, if given, is written when edit_user returns, so it must outlive the dialogue and
  // be read after run_to_end().
  [[nodiscard]] Dialogue editing(int account, std::string* last_key = nullptr) {
    return Dialogue(test_pc, [this, account, last_key](platform::Pc&) {
      const std::string key = edit_user(board, account);
      if (last_key) *last_key = key;
    });
  }
  // Waiting for this prompt a second time shows that the editor has dealt with a field and is
  // ready for the next key.
  static constexpr const char* kPrompt = "(D)elete, [CR,S] = Save and continue, (Q), (?): ";
};

TEST_F(UserEditorTest, OnlyAnAccountInUseThatIsNotTheCallersOwnOpens) {
  Dialogue deleted = editing(3);
  ASSERT_TRUE(deleted.expect("Account #3 was deleted."));
  ASSERT_TRUE(deleted.run_to_end());
  Dialogue own = editing(1);
  ASSERT_TRUE(own.expect("Can't edit account #1 -- it's yours."));
  ASSERT_TRUE(own.run_to_end());

  // With the hot-key menu in this state the same account 1 that was just refused opens for
  // editing.
  board.call.hot_key_menu = board::HotKeyMenu::kUserEditor;
  Dialogue hot_key = editing(1);
  ASSERT_TRUE(hot_key.expect(" Editing account #1 "));
  hot_key.type("Q");
  ASSERT_TRUE(hot_key.run_to_end());
}

TEST_F(UserEditorTest, TheScreenShowsTheFieldsButNotThePassword) {
  Dialogue d = editing(2);
  ASSERT_TRUE(d.expect(" Editing account #2 "));
  ASSERT_TRUE(d.expect("(1)  User's name:  MARY SMITH"));
  ASSERT_TRUE(d.expect("# of calls: 42"));
  ASSERT_TRUE(d.expect("(2)  Telephone #:  312-555-1212"));
  // Ten x's stand for a password of two letters, so the screen does not give its length away
  // either.
  ASSERT_TRUE(d.expect("(3)     Password:  xxxxxxxxxx"));
  ASSERT_TRUE(d.expect("(5) Security lvl:  20"));
  ASSERT_TRUE(d.expect("(8)Max calls/day:  0 [no limit]"));
  ASSERT_TRUE(d.expect("(9) Max time/day:  0 [no special limits]"));
  ASSERT_TRUE(d.expect("Time on today: 10 min"));
  ASSERT_TRUE(d.expect("(R) Restrictions:  " + std::string(30, ' ')));
  ASSERT_TRUE(d.expect("    Last call on:  Aug 05, 1992 09:00 A"));
  EXPECT_FALSE(test_pc.screen_contains("PW"));
  const std::string screen = test_pc.screen_text();
  // The left column starts at offset 0 of its row, so at + 50 is column 51. "Last call #:" is 12
  // characters long.
  const size_t at = screen.find("(2)  Telephone #:");
  EXPECT_EQ(screen.substr(at + 50, 12), "Last call #:") << "the right column starts at 51";
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

TEST_F(UserEditorTest, NumbersAreTakenOnlyInTheirRange) {
  // The first key picks field 5 and the rest is the number: "599" sets 99, "50" sets 0, and an
  // empty answer keeps 20. "00", "-5" and "AB" are refused and leave the level as it was.
  const struct {
    const char* keys;
    int16_t level;
  } cases[] = {{"5\r", 20},   {"50\r", 0},   {"500\r", 20},
               {"599\r", 99}, {"5-5\r", 20}, {"5AB\r", 20}};
  for (const auto& c : cases) {
    // Leaving with Q stores changes as well, so a level set by the case before would still be in
    // the file without this reset.
    accounts[2].security_level = 20;
    save_user(2);
    Dialogue d = editing(2);
    ASSERT_TRUE(d.expect(kPrompt));
    d.type(c.keys);
    ASSERT_TRUE(d.expect(kPrompt));
    d.type("Q");
    ASSERT_TRUE(d.run_to_end());
    EXPECT_EQ(board::read_user(board, 2).security_level, c.level) << c.keys;
  }
  Dialogue d = editing(2);
  d.type("500\r");  // "00" is not "0"
  ASSERT_TRUE(d.expect(kPrompt));
  // Three fields in one run of keys: 7 takes 9999 and 8 takes 9. Field 9 refuses 1441, one more
  // than the 1440 minutes of a day, and stays at 0.
  d.type("79999\r89\r91441\r");  // points, calls and minutes: only 9 and its 1441 refused
  ASSERT_TRUE(d.expect("Max # of calls per day: 9"));
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("S");
  ASSERT_TRUE(d.expect(" Account #2 edited and saved! "));
  ASSERT_TRUE(d.run_to_end());
  const store::UserRecord mary = board::read_user(board, 2);
  EXPECT_EQ(mary.security_level, 20);
  EXPECT_EQ(mary.file_points, 9999);
  EXPECT_EQ(mary.max_calls_per_day, 9);
  EXPECT_EQ(mary.max_minutes_per_day, 0);
}

TEST_F(UserEditorTest, TextFieldsAndRestrictionLetters) {
  Dialogue d = editing(2);
  // The digit is the field key and the rest the new text. THE SYSOP is account 1's name, and a
  // name may not be held twice.
  d.type("1THE SYSOP\r");
  ASSERT_TRUE(d.expect("Name already exists."));
  d.type("1MARY JONES\r");
  ASSERT_TRUE(d.expect("Name changed."));
  d.type("2555\r");  // not 12 characters
  d.type("2555-555-0000\r");
  ASSERT_TRUE(d.expect("Telephone number changed."));
  d.type("3AB\r3NEWPASS\r");
  ASSERT_TRUE(d.expect("Password changed."));
  // The first name is put into mixed case, MARIE to "Marie", while the user's name is stored in
  // capitals.
  d.type("4MARIE\r");
  ASSERT_TRUE(d.expect("First name changed."));
  d.type("612/25/70\r");
  ASSERT_TRUE(d.expect("Birthdate changed."));
  d.type("R");
  ASSERT_TRUE(d.expect("=No more changes, [0] = Clear."));
  d.type("ABA?\r");  // A in, B in, A out again, ? in
  ASSERT_TRUE(d.expect("Finished.."));
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  const store::UserRecord mary = board::read_user(board, 2);
  EXPECT_EQ(mary.name.trimmed(), "MARY JONES");
  EXPECT_EQ(mary.phone.str(), "555-555-0000");
  EXPECT_EQ(mary.password.trimmed(), "NEWPASS");
  EXPECT_EQ(mary.first_name.trimmed(), "Marie");
  EXPECT_EQ(mary.birthdate.trimmed(), "12/25/70");
  // Worked through: A takes place 1 and B place 2, the second A blanks place 1, and ? fills it. B
  // does not move up, so the field reads "?B" and 28 blanks.
  EXPECT_EQ(mary.restrictions.str(), "?B" + std::string(28, ' '))
      << "a new letter takes the first blank";
  EXPECT_EQ(board.call.index_rebuild_due, 2) << "the name changed";
  // Changes may be logged, but the new password must not be readable in the activity log.
  EXPECT_EQ(activity().find("NEWPASS"), std::string::npos);
}

TEST_F(UserEditorTest, DeletingAnAccountTakesItsMail) {
  const int32_t slot = board::free_mail_slot(board);
  ASSERT_EQ(board::deliver_letter(board, 2, slot, "a letter"), store::Delivery::kDelivered);
  // Account 1 is the caller's own and opens just in this state. It is set back to kClosed below,
  // so that account 2 is edited in the ordinary way.
  board.call.hot_key_menu = board::HotKeyMenu::kUserEditor;
  Dialogue sysop = editing(1);
  sysop.type("D");
  ASSERT_TRUE(sysop.expect("You can't delete the system operator..!"));
  sysop.type("Q");
  ASSERT_TRUE(sysop.run_to_end());
  board.call.hot_key_menu = board::HotKeyMenu::kClosed;

  std::string key;
  Dialogue d = editing(2, &key);
  d.type("D");
  ASSERT_TRUE(d.expect("Are you sure? DELETE this user? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect("That user is now deleted!!"));
  // A confirmed delete ends the editor by itself: no Q is typed, and the key handed back is "D".
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(key, "D");
  const store::UserRecord mary = board::read_user(board, 2);
  EXPECT_EQ(mary.name.trimmed(), "*-*");
  EXPECT_TRUE(mary.mail_waiting.blank());
  // Freeing the letter's slot matters as much as blanking the mailbox; a slot still marked in use
  // would be lost to later letters.
  EXPECT_EQ(board::mail_slots(board).read_map().mark(slot), store::kSlotFree);
  EXPECT_EQ(board.call.index_rebuild_due, 2);
  EXPECT_FALSE(test_pc.screen_contains("edited and saved"));
}

TEST_F(UserEditorTest, ClearingTheMailboxFreesItsLettersEvenWithNothingElseChanged) {
  const int32_t slot = board::free_mail_slot(board);
  ASSERT_EQ(board::deliver_letter(board, 2, slot, "a letter"), store::Delivery::kDelivered);
  Dialogue d = editing(2);
  // This key empties the mailbox. It does not count as an edit, so no "saved" message follows, yet
  // both the record and the slot map must change on disk.
  d.type("`");
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("\r");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_FALSE(test_pc.screen_contains("edited and saved"));
  EXPECT_TRUE(board::read_user(board, 2).mail_waiting.blank());
  EXPECT_EQ(board::mail_slots(board).read_map().mark(slot), store::kSlotFree);
}

TEST_F(UserEditorTest, ChatThatTookTheWorkCopyOverRestoresTheRecord) {
  Dialogue d = editing(2);
  d.type("599\r");
  ASSERT_TRUE(d.expect("Level changed to: 99"));
  // The editor has to be waiting at its prompt before the test changes board.work, which both of
  // them use.
  ASSERT_TRUE(d.expect(kPrompt));
  // The hot-key menu ran the editor on the caller's account meanwhile and marked the copy.
  board.work.editor_mode = -1;
  d.type(std::string(1, '\x01'));  // the interrupted prompt gets the abort code
  ASSERT_TRUE(d.expect(" RETURN FROM CHAT!  Old user entry restored! "));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  // The 99 was held in the work copy alone. Restoring the record drops it, and leaving with Q must
  // not write it.
  EXPECT_EQ(board::read_user(board, 2).security_level, 20);
}

}  // namespace
}  // namespace tw::users
