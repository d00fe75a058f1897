// Reading mail: the opening and the list, walking the letters, what stays in the mailbox and
// what is freed, notices, anonymous and damaged letters, and the sysop's commands.
#include "mail/read_mail.h"
#include "board/store_access.h"

#include <gtest/gtest.h>

#include "mail_fixture.h"
#include "store/users/notices.h"
#include "support/dialogue.h"

namespace tw::mail {
namespace {

using testing::Dialogue;

// Runs read_mail alone, without the rest of the program, against letters laid directly into the
// mail file, and checks the screen text as well as what is left on disk. The constructor puts
// Mary, account 2, on line; tests for the sysop switch to account 1 before laying the sysop's
// letters. A test lets the reader run to its end before it looks at mailboxes, slot marks, notices
// and counters. A mailbox is a string of five-digit slot numbers, and that string, the user record
// in memory and the slot marks have to agree afterwards.
class ReadMailTest : public MailFixture {
 protected:
  ReadMailTest() { log_on(2); }
  [[nodiscard]] Dialogue reading() {
    // The reader works on the fixture's own board, so a test can inspect board.user and the files
    // afterwards and start another reader on the same data.
    return Dialogue(test_pc, [this](platform::Pc&) { read_mail(board); });
  }
  // Mary's letters, all from John: "Letter 1" to "Letter n".
  void letters_from_john(int n) {
    // In the empty mail file these letters take slots 1 to n in order, so letter k is in slot k.
    for (int k = 1; k <= n; ++k)
      lay_letter(2, 3, "Letter " + std::to_string(k), {"Text of letter " + std::to_string(k)});
  }
  // Answers the opening: yes, read now, and the start prompt's keys.
  static void open(Dialogue& d, const std::string& start) {
    ASSERT_TRUE(d.expect("  Read your mail now? [y/N]: "));
    d.type("Y");
    ASSERT_TRUE(d.expect("to start, (Q)uit: "));
    d.type(start);
  }
  // The end of the prompt, common to all letters, for when the letter number does not matter.
  static constexpr const char* kPrompt = "] <?/Help>: ";
};

TEST_F(ReadMailTest, TheListAndTheStartPrompt) {
  lay_letter(2, 3, "First");
  lay_letter(2, 4, "Second", {}, true);
  // The extra entry is five characters like the others but names slot 3000; it is in memory only
  // and still counts as the third letter.
  board.user.mail_waiting = board.user.mail_waiting.trimmed() + "03000";  // beyond the file
  Dialogue d = reading();
  ASSERT_TRUE(d.expect("You have 3 piece(s) of mail waiting."));
  ASSERT_TRUE(d.expect("  Read your mail now? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect(" #  Mail sender              Title"));
  ASSERT_TRUE(d.expect("--  -----------              -----"));
  ASSERT_TRUE(d.expect("01  John Smith  (#3)         First"));
  ASSERT_TRUE(d.expect("02  <Anonymous User>         Second"));
  ASSERT_TRUE(d.expect("03  <Damaged letter>"));
  ASSERT_TRUE(d.expect("Press <RETURN> or #1-3 to start, (Q)uit: "));
  // Neither 9 nor 0 lies in 1 to 3, so the start prompt has to come back after both.
  d.type("9\r");
  ASSERT_TRUE(d.expect("Out of range!"));
  d.type("0\r");
  ASSERT_TRUE(d.expect("to start, (Q)uit: "));
  // Both files are compared whole: quitting here must not write anything, not even the altered
  // mailbox in memory.
  const std::string before = test_pc.read_file(kMail) + test_pc.read_file(kUsers);
  d.type("Q");
  ASSERT_TRUE(d.expect("Quit"));
  ASSERT_TRUE(d.expect("All of your letters have been saved."));
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(test_pc.read_file(kMail) + test_pc.read_file(kUsers), before);
}

TEST_F(ReadMailTest, TheAnsiListIsATable) {
  board.user.ansi = 1;
  lay_letter(2, 3, "A title that runs on for much longer than the table column has room for");
  Dialogue d = reading();
  ASSERT_TRUE(d.expect("  Read your mail now? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect("UNDER HEADINGS"));
  ASSERT_TRUE(d.expect("END OF LIST"));
  ASSERT_TRUE(d.expect("Press <RETURN> to start, (Q)uit: "));
  int r = 1;
  // Stops at the row just above the end text, the last row of the table; 11 characters and 69
  // blanks fill the 80 columns.
  while (r < 25 && row(r + 1) != "END OF LIST" + std::string(69, ' '))
    ++r;
  EXPECT_EQ(row(r).substr(0, 74),
            "    \xB3 01 \xB3 John Smith  (#3)      \xB3 A title that runs on for much longer "
            "\xB3 ");
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

TEST_F(ReadMailTest, StartingAtThreeOfFiveAndDeletingTheRestLeavesOneAndTwo) {
  letters_from_john(5);
  // Two entries of five characters: letters 1 and 2, which are never opened.
  const std::string kept = board.user.mail_waiting.trimmed().substr(0, 10);
  Dialogue d = reading();
  open(d, "3\r");
  for (int k = 3; k <= 5; ++k) {
    ASSERT_TRUE(d.expect(" Letter #:   " + std::to_string(k) + " of 5"));
    ASSERT_TRUE(d.expect("  Subject:   Letter " + std::to_string(k)));
    ASSERT_TRUE(d.expect("  Sent by:   John Smith  (#3)"));
    ASSERT_TRUE(d.expect("  Sent on:   Aug 04, 1992 10:00 AM"));
    ASSERT_TRUE(d.expect("Text of letter " + std::to_string(k)));
    ASSERT_TRUE(d.expect("[ Letter #" + std::to_string(k) + " of 5 ] <?/Help>: "));
    d.type("D");
    ASSERT_TRUE(d.expect("Delete"));
  }
  ASSERT_TRUE(d.expect("Number of saved pieces of mail:  2"));
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(mailbox(2), kept);
  EXPECT_EQ(board.user.mail_waiting.trimmed(), kept);
  // Letters 1 and 2 keep their slots, marked 1; the three deleted ones are free, marked 0.
  EXPECT_EQ(std::string({mark(1), mark(2), mark(3), mark(4), mark(5)}), "11000");
  EXPECT_EQ(board::read_user(board, 2).mail_received, 3);
  // One notice per deleted letter, led by the reader's account in four digits and ended by a
  // carriage return; equal notices are not merged.
  const std::string notice = "0002read and deleted your mail Aug 05\r";
  EXPECT_EQ(board::read_user(board, 3).notices.trimmed(), notice + notice + notice);
}

TEST_F(ReadMailTest, ASavedLetterStaysFirstAndQuitKeepsTheRest) {
  letters_from_john(4);
  // Read before the session, because the reader rewrites the mailbox and the original entries are
  // needed for the checks.
  const store::LetterList list(board.user.mail_waiting.view());
  Dialogue d = reading();
  open(d, "\r");
  ASSERT_TRUE(d.expect("Go!"));
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("S");  // letter 1 saved
  ASSERT_TRUE(d.expect("Save this letter? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect("Mail piece #1 is saved.  The (D) command will advance"));
  ASSERT_TRUE(d.expect(" to the next letter: it will not delete this letter."));
  d.type("S");
  ASSERT_TRUE(d.expect("You already saved this letter."));
  // On a saved letter D just moves on; on letter 2, not saved, the next D deletes.
  d.type("D");
  ASSERT_TRUE(d.expect("[ Letter #2 of 4 ]"));
  d.type("D");
  ASSERT_TRUE(d.expect("[ Letter #3 of 4 ]"));
  d.type("Q");
  ASSERT_TRUE(d.expect("Do you want to quit reading mail? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect("Number of saved pieces of mail:  3"));
  ASSERT_TRUE(d.run_to_end());
  // Entries count from 0, so these are letters 1, 3 and 4: one saved, one open at the quit and one
  // never shown.
  EXPECT_EQ(mailbox(2), list.entry(0) + list.entry(2) + list.entry(3));
  EXPECT_EQ(mark(list.slot(1)), store::kSlotFree);
  EXPECT_EQ(board::read_user(board, 3).notices.trimmed(), "0002read and deleted your mail Aug 05\r")
      << "the saved letter left with D is not deleted and leaves no notice";
}

TEST_F(ReadMailTest, AnAnonymousLetterHidesItsSenderButFromTheSysop) {
  lay_letter(2, 3, "Guess who", {"Boo."}, true);
  Dialogue d = reading();
  open(d, "\r");
  ASSERT_TRUE(d.expect("  Sent by:   <Anonymous user>"));
  ASSERT_TRUE(d.expect("  Sent on:   <<Date unknown>>"));
  ASSERT_TRUE(d.expect(kPrompt));
  EXPECT_FALSE(test_pc.screen_contains("Anonymous mail by:"));
  d.type("D");
  ASSERT_TRUE(d.expect("All letters have been read.."));
  ASSERT_TRUE(d.run_to_end());
  // Deleting an anonymous letter leaves its sender no notice, whereas a signed one does.
  EXPECT_TRUE(board::read_user(board, 3).notices.blank());

  log_on(1);
  lay_letter(1, 3, "Guess who", {"Boo."}, true);
  Dialogue sysop = reading();
  open(sysop, "\r");
  ASSERT_TRUE(sysop.expect("Anonymous mail by: John Smith  (#3)"));
  sysop.type("Q");
  sysop.type("Y");
  ASSERT_TRUE(sysop.run_to_end());
}

TEST_F(ReadMailTest, AReplyQuotesTheLetterAndDeletesIt) {
  const int32_t slot = lay_letter(2, 3, "Question", {"Are you coming?", "John"});
  Dialogue d = reading();
  open(d, "\r");
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("R");
  ASSERT_TRUE(d.expect("Do you wish to reply to John Smith? [Y/n]: "));
  d.type("\r");
  ASSERT_TRUE(d.expect("Enter title for your letter."));
  d.type("Yes\r");
  ASSERT_TRUE(d.expect("to list more commands"));
  d.type("/Q1\r");
  d.type("Of course.\r/S\r");
  ASSERT_TRUE(d.expect("Saved!"));
  ASSERT_TRUE(d.expect("All letters have been read.."));
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(mailbox(2), "");
  EXPECT_EQ(board::read_user(board, 2).mail_received, 1);
  const store::LetterList johns(mailbox(3));
  ASSERT_EQ(johns.size(), 1u);
  const std::string reply = *board::read_letter_block(board, johns.slot(0));
  EXPECT_TRUE(reply.substr(129).starts_with("\r\rReply to: Your previous letter.\r\r"));
  EXPECT_NE(reply.find("Are you coming?\rOf course.\r"), std::string::npos);
  EXPECT_EQ(reply.find("Reply to: Reply"), std::string::npos);
  EXPECT_EQ(board::read_user(board, 3).notices.trimmed(),
            "0002read and replied to you on Aug 05\r");
  EXPECT_EQ(mark(slot), store::kSlotFree);
}

TEST_F(ReadMailTest, ARepliedLetterStaysUntilAReplyIsSent) {
  lay_letter(2, 3, "Question");
  lay_letter(2, 4, "Another");
  // The letter still carries ANN LEE, so the name no longer matches account 4 and the reply is
  // refused.
  accounts[4].name = "ANN LEE-SMITH";  // renamed since she wrote
  save_user(4);
  Dialogue d = reading();
  open(d, "\r");
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("R");
  ASSERT_TRUE(d.expect("Do you wish to reply to John Smith? [Y/n]: "));
  d.type("\r");
  ASSERT_TRUE(d.expect("Enter title for your letter."));
  d.type("\r");  // no title: no reply
  ASSERT_TRUE(d.expect("[ Letter #1 of 2 ]"));
  // The abandoned reply has left letter 1 in place, so it takes D to delete it and reach letter 2.
  d.type("D");
  ASSERT_TRUE(d.expect("[ Letter #2 of 2 ]"));
  d.type("R");
  ASSERT_TRUE(d.expect("That user no longer exists under that name."));
  d.type("Q");
  d.type("Y");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(board.user.mail_sent, 1);
  EXPECT_EQ(store::LetterList(mailbox(2)).size(), 1u);
}

TEST_F(ReadMailTest, TheSysopActsOnTheSendersAccount) {
  log_on(1);
  lay_letter(3, 4, "Johns own letter");  // John's mailbox goes with his account
  lay_letter(1, 3, "From John");
  lay_letter(1, 3, "From John again");
  // The first letter laid takes slot 1.
  const int32_t johns_letter = 1;
  Dialogue d = reading();
  open(d, "\r");
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("C");
  ASSERT_TRUE(d.expect("Change Sec Level"));
  ASSERT_TRUE(d.expect("Enter new security level.."));
  d.type("50\r");
  ASSERT_TRUE(d.expect("   Security level changed to: 50"));
  d.type("C");
  d.type("\r");
  ASSERT_TRUE(d.expect("Nothing changed!"));
  d.type("E");
  ASSERT_TRUE(d.expect(" Editing account #3 "));
  ASSERT_TRUE(d.expect("(5) Security lvl:  50"));
  d.type("Q");
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("K");
  ASSERT_TRUE(d.expect("DELETE this user? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect("ARE YOU SURE!? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect("Deleting .. Deleted!"));
  // K also removes the letter being read, as the empty mailbox at the end shows, since D is typed
  // for letter 2 alone.
  ASSERT_TRUE(d.expect("[ Letter #2 of 2 ]"));
  d.type("C");
  ASSERT_TRUE(d.expect("Nobody there."));
  d.type("D");
  ASSERT_TRUE(d.expect("All letters have been read.."));
  ASSERT_TRUE(d.run_to_end());
  const store::UserRecord john = board::read_user(board, 3);
  EXPECT_EQ(john.name.trimmed(), "*-*");
  EXPECT_TRUE(john.mail_waiting.blank());
  // Deleting overwrites the name and empties the mailbox but leaves the level set earlier in the
  // record.
  EXPECT_EQ(john.security_level, 50);
  EXPECT_EQ(mark(johns_letter), store::kSlotFree);
  EXPECT_EQ(board.call.index_rebuild_due, 2);
  EXPECT_EQ(mailbox(1), "");
}

// A new user's letter tells the sysop what validating means: the level new users come in at and
// the one a new board's file directories and new subs need. Other letters, and other readers,
// get no such hint.
TEST_F(ReadMailTest, TheSysopIsToldWhichLevelValidatesANewUser) {
  constexpr std::string_view kHint =
      "Validating? C sets the sender's level. New users come in at 10,\n"
      "and the file directories and new subs of a new board need 20.";
  // The two readers share one board: the sysop's pass has deleted its letters before Mary's
  // begins, and each reader gets one validation letter and one ordinary one.
  for (const int reader : {1, 2}) {
    log_on(reader);
    lay_letter(reader, 3, "New User Validation Letter", {"Please validate me."});
    lay_letter(reader, 3, "Hello", {"Just a letter."});
    Dialogue d = reading();
    open(d, "\r");
    ASSERT_TRUE(d.expect("Please validate me.")) << reader;
    ASSERT_TRUE(d.expect(kPrompt));
    d.type("D");
    ASSERT_TRUE(d.expect("Just a letter."));
    ASSERT_TRUE(d.expect(kPrompt));
    d.type("D");
    ASSERT_TRUE(d.run_to_end());
    const std::string shown = d.local().all();
    const size_t hint = shown.find(kHint);
    EXPECT_EQ(hint != std::string::npos, reader == 1) << reader;
    if (hint != std::string::npos) {
      EXPECT_LT(hint, shown.find("Just a letter."));
    }
    // A second search from just past the first hit must fail: the sysop sees the hint once, and
    // the ordinary letter adds none.
    EXPECT_EQ(shown.find(kHint, hint == std::string::npos ? 0 : hint + 1), std::string::npos);
  }
}

TEST_F(ReadMailTest, OnlyTheSysopHasTheSysopCommandsAndHelp) {
  lay_letter(2, 3, "Hello");
  Dialogue d = reading();
  open(d, "\r");
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("K");
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("?");
  ASSERT_TRUE(d.expect("Plain help one."));
  ASSERT_TRUE(d.expect("Plain help end."));
  ASSERT_TRUE(d.expect(kPrompt));
  EXPECT_FALSE(test_pc.screen_contains("Plain sysop end."));
  EXPECT_FALSE(test_pc.screen_contains("DELETE this user?"));
  d.type("Q");
  d.type("Y");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(board::read_user(board, 3).name.trimmed(), "JOHN SMITH");
}

TEST_F(ReadMailTest, DamagedLettersAreShownAsSuchAndCanBeDeleted) {
  log_on(1);
  const int32_t fine = lay_letter(1, 3, "Fine");
  lay_letter(1, 77, "From an account that is not there");
  const int32_t cut = lay_letter(1, 3, "Cut short");
  lay_letter(4, 3, "Anns");  // in the slot after
  // MAIL.@SC cut inside the third letter's block, and a mailbox entry that is no number.
  std::string bytes = test_pc.read_file(kMail);
  // The board's open handle must be closed before the file is replaced beneath it.
  board.open.mail.close();
  // Keeps 99 bytes of the third block and drops all that follows, including the text of Ann's
  // letter in slot 4; the slot marks stay.
  bytes.resize(static_cast<size_t>(store::slot_position(cut)) + 99);
  test_pc.write_file(kMail, bytes);
  // Five characters, so it reads as one entry, the fourth letter, though it is no number.
  board.user.mail_waiting = board.user.mail_waiting.trimmed() + "xx9x7";
  const auto users_size = test_pc.read_file(kUsers).size();
  Dialogue d = reading();
  ASSERT_TRUE(d.expect("  Read your mail now? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect("03  <Damaged letter>"));
  ASSERT_TRUE(d.expect("04  <Damaged letter>"));
  // Starting at 2 passes over the good letter, which is then the one kept.
  d.type("2\r");
  ASSERT_TRUE(d.expect("  Sent by:     (#77)"));
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("R");
  ASSERT_TRUE(d.expect("That user no longer exists under that name."));
  d.type("C");
  ASSERT_TRUE(d.expect("Nobody there."));
  d.type("D");
  ASSERT_TRUE(d.expect("This letter can not be read: the mail file has lost it."));
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("R");
  ASSERT_TRUE(d.expect("That user no longer exists under that name."));
  d.type("K");
  ASSERT_TRUE(d.expect("Nobody there."));
  d.type("D");
  ASSERT_TRUE(d.expect("[ Letter #4 of 4 ]"));
  d.type("D");
  ASSERT_TRUE(d.expect("Number of saved pieces of mail:  1"));
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(mailbox(1), store::letter_entry(fine));
  // Account 77 lies past the end of the user file, so a notice written to it would make the file
  // grow.
  EXPECT_EQ(test_pc.read_file(kUsers).size(), users_size) << "nothing written past the accounts";
  EXPECT_EQ(mark(cut), store::kSlotFree);
  // Freeing the cut letter's slot must not touch its neighbour, even though the neighbour's data
  // is gone as well.
  EXPECT_EQ(mark(cut + 1), store::kSlotUsed) << "Ann's letter";
}

TEST_F(ReadMailTest, AMailboxLongerThanAnyLetterWriterMakesIsReadWhole) {
  // 60 letters: more than a mailbox ever takes (41), as a damaged or edited user file may hold.
  store::SlotFile slots = board::mail_slots(board);
  std::string list;
  store::LetterDraft letter;
  letter.title = "Letter";
  for (int32_t slot = 1; slot <= 60; ++slot) {
    ASSERT_TRUE(slots.write_block(slot, store::build_letter(letter).text));
    slots.mark(slot, true);
    list += store::letter_entry(slot);
  }
  board.user.mail_waiting = list;
  Dialogue d = reading();
  open(d, "\r");
  ASSERT_TRUE(d.expect("[ Letter #1 of 60 ]"));
  d.type("D");
  ASSERT_TRUE(d.expect("[ Letter #2 of 60 ]"));
  d.type("Q");
  d.type("Y");
  ASSERT_TRUE(d.expect("Number of saved pieces of mail:  59"));
  ASSERT_TRUE(d.run_to_end());
  // Dropping the first five characters removes exactly letter 1's entry; the other 59 stay in
  // order.
  EXPECT_EQ(mailbox(2), list.substr(5));
  EXPECT_EQ(mark(1), store::kSlotFree);
}

TEST_F(ReadMailTest, AReplyToOnesOwnLetterStaysInTheMailbox) {
  // Takes slot 1; the reply is written while that slot is still in use and so goes to slot 2.
  lay_letter(2, 2, "A note to myself");
  board.user.mail_sent = 0;  // the first letter goes out even with nothing typed: blank
  Dialogue d = reading();
  open(d, "\r");
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("R");
  ASSERT_TRUE(d.expect("Do you wish to reply to Mary Jones? [Y/n]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect(" Type in your new-user letter now! "));
  d.type("/A\r");
  ASSERT_TRUE(d.expect("Abort this document? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect("Saving a blank letter .. Saved!"));
  ASSERT_TRUE(d.expect("Number of saved pieces of mail:  1"));
  ASSERT_TRUE(d.run_to_end());
  // The reply arrived in the very mailbox being read, so saving the mailbox at the end must drop
  // 00001 and keep the new 00002.
  EXPECT_EQ(mailbox(2), "00002");
  EXPECT_EQ(board.user.mail_waiting.trimmed(), "00002");
  EXPECT_EQ(mark(1), store::kSlotFree);
  EXPECT_EQ(mark(2), store::kSlotUsed);
}

TEST_F(ReadMailTest, AnEndedCallKeepsEveryLetterNotYetDeleted) {
  letters_from_john(3);
  const store::LetterList list(board.user.mail_waiting.view());
  Dialogue d = reading();
  open(d, "\r");
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("D");
  ASSERT_TRUE(d.expect("[ Letter #2 of 3 ]"));
  // The length is given because the string starts with a zero byte, at which a plain literal would
  // end.
  d.type(std::string("\0\x44", 2));  // F10: the sysop throws the caller off
  ASSERT_TRUE(d.run_to_end());
  EXPECT_TRUE(board.call.ending());
  // The deletion of letter 1 stands; letter 2, open when the call ended, and the unread letter 3
  // stay.
  EXPECT_EQ(mailbox(2), list.entry(1) + list.entry(2));
  EXPECT_EQ(mark(list.slot(0)), store::kSlotFree);
  EXPECT_FALSE(test_pc.screen_contains("Number of saved"));
}

}  // namespace
}  // namespace tw::mail
