// Sending a letter: the allowance and mailbox checks, the questions asked, the validation letter
// a new user always leaves, and what is stored.
#include "mail/send_letter.h"

#include <gtest/gtest.h>

#include <functional>

#include "mail_fixture.h"
#include "store/mail/letter_block.h"
#include "support/dialogue.h"
#include "terminal/colour_codes.h"

namespace tw::mail {
namespace {

using terminal::colour;
using testing::Dialogue;

// Each test runs send_letter as a scripted conversation, then checks what it left in the user
// record, mailbox and letter block.
class SendLetterTest : public MailFixture {
 protected:
  // The callback can outlive this function, so it holds copies of the recipient and subject; a
  // reference to either could dangle. An empty subject makes the letter a new one and not a reply.
  [[nodiscard]] Dialogue sending(int16_t recipient, std::string subject = "") {
    return Dialogue(test_pc, [this, recipient, subject](platform::Pc&) {
      send_letter(board, recipient, subject, {});
    });
  }
};

TEST_F(SendLetterTest, ANewUsersFirstLetterIsSavedBlankWithThePhoneNumber) {
  store::UserRecord& newcomer = add_user(5, "NEW PERSON", "PW", 0);
  // A count of zero letters sent is what makes account 5 a new user here; account 2 starts at 1
  // and is asked for a title instead.
  newcomer.mail_sent = 0;
  newcomer.phone = "555-555-1212";
  save_user(5);
  log_on(5);
  Dialogue d = sending(1);
  ASSERT_TRUE(d.expect(" Type in your new-user letter now! "));
  d.type("/A\r");
  ASSERT_TRUE(d.expect("Abort this document? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect("Saving a blank letter .. Saved!"));
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(board.user.mail_sent, 1);
  EXPECT_EQ(mailbox(1), "00001");
  EXPECT_EQ(mark(1), store::kSlotUsed);
  const std::string block = *board::read_letter_block(board, 1);
  const store::LetterHeader h = store::parse_letter_header(block);
  EXPECT_EQ(h.title, "New User Validation Letter");
  EXPECT_EQ(h.sender, "New Person  (#5)");
  EXPECT_EQ(h.sender_account, 5);
  EXPECT_EQ(h.date, "Aug 05, 1992 03:07 PM");
  // The text starts at offset 129, after the header. The three spaces at the end of the expected
  // string check that blanks, and not more text, follow the phone line.
  EXPECT_TRUE(block.substr(129).starts_with(
      "\r\r < USER LEFT NO VALIDATION LETTER!! >\r < User's telephone #: 555-555-1212 >\r   "));
  EXPECT_EQ(activity(), "\r" + colour(3) + "Mail sent to THE SYSOP" + colour(0) + ",");
}

TEST_F(SendLetterTest, ATypedLetterReachesTheRecipientsMailbox) {
  log_on(2);
  Dialogue d = sending(3);
  ASSERT_TRUE(d.expect("Enter title for your letter."));
  d.type("Lunch on Friday?\r");
  ASSERT_TRUE(d.expect("to list more commands"));
  d.type("Shall we meet at noon?\r");
  d.type("Mary\r");
  d.type("/S\r");
  ASSERT_TRUE(d.expect("Saved!"));
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(board.user.mail_sent, 2);
  EXPECT_EQ(mailbox(3), "00001");
  const std::string block = *board::read_letter_block(board, 1);
  const store::LetterHeader h = store::parse_letter_header(block);
  EXPECT_FALSE(h.anonymous);
  EXPECT_FALSE(h.uploaded);
  EXPECT_EQ(h.sender_account, 2);
  EXPECT_EQ(h.title, "Lunch on Friday?");
  EXPECT_EQ(h.sender, "Mary Jones  (#2)");
  EXPECT_TRUE(block.substr(129).starts_with("\r\rShall we meet at noon?\rMary\r   "));
  EXPECT_EQ(activity(), "\r" + colour(3) + "Mail sent to JOHN SMITH" + colour(0) + ",");
}

TEST_F(SendLetterTest, AnUploadTooLongForTheBlockIsCutAndTheCallerToldBeforeItIsSaved) {
  log_on(1);  // the sysop at the console may copy a file in as the upload
  test_pc.write_file("C:\\TWBBS\\LONG.TXT", std::string(3580, 'x'));  // one line, no CR
  // Being non-empty, this 60-character subject changes the question to its reply form and puts a
  // Reply to line before the text, which uses up room in the block.
  const std::string subject = "Your msg: " + std::string(50, 's');
  Dialogue d = sending(3, subject);
  ASSERT_TRUE(d.expect("Reply anonymously? [y/N]: "));
  d.type("N");
  ASSERT_TRUE(d.expect("Enter title for your letter."));
  d.type("A long one\r");
  ASSERT_TRUE(d.expect("to list more commands"));
  d.type("/U\r");
  ASSERT_TRUE(d.expect("Upload a file here? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect("Copy an existing file directly to this sub? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect("(Q/Don't copy) -> "));
  d.type("C:\\TWBBS\\LONG.TXT\r");
  ASSERT_TRUE(d.expect("Saving your letter .. "));
  ASSERT_TRUE(d.expect("Too long for one letter: the last 1 line(s) are left out."));
  ASSERT_TRUE(d.expect("Saved!"));
  ASSERT_TRUE(d.run_to_end());
  EXPECT_FALSE(test_pc.file_exists("C:\\TWBBS\\BATCH\\TEMPMSG.TXT"));
  const std::string block = *board::read_letter_block(board, 1);
  EXPECT_TRUE(store::parse_letter_header(block).uploaded);
  // The file holds no CR, so the one after 301 x's was put in while the letter was made. Pieces of
  // that length would split 3580 into eleven full lines and a rest of 269, which fits the one line
  // reported as left out.
  EXPECT_TRUE(block.substr(129).starts_with("\r\rReply to: " + subject + "\r\r" +
                                            std::string(301, 'x') + "\r"));
}

TEST_F(SendLetterTest, LettersThatCanNotGoWriteNothing) {
  struct Case {
    const char* what;
    std::function<void()> set_up;
    int16_t recipient;
    const char* shown;
  };
  // The rows share one set of accounts, so their order matters: mailbox 3 stays full and account 4
  // stays deleted for later rows, and account 9 must be tried before the last row creates accounts
  // 5 to 42.
  const Case cases[] = {
      {"three letters below level 20",
       [this] {
         board.user.security_level = 19;
         board.user.mail_sent = 3;
       },
       3, "You can not send any more mail."},
      {"full mailbox",
       [this] {
         // 205 characters are the length of 41 five-digit entries such as 00001.
         accounts[3].mail_waiting = std::string(205, '0');
         save_user(3);
       },
       3, "Sorry, but that mailbox is currently full."},
      {"deleted recipient",
       [this] {
         accounts[4].name = "*-*";
         save_user(4);
       },
       4, "That user was deleted."},
      {"no such account", [] {}, 9, "That account does not exist."},
      {"full mail file",
       [this] {
         // Every slot used and listed by one of 38 more accounts.
         board::mail_slots(board).write_map(store::SlotMap(std::string(3780, '1')));
         // Account 5 lists slots 1 to 100, account 6 the next hundred, and account 42 only 3701 to
         // 3780, where std::min stops it.
         for (int n = 5; n <= 42; ++n) {
           std::string list;
           for (int32_t slot = (n - 5) * 100 + 1; slot <= std::min((n - 4) * 100, 3780); ++slot)
             list += store::letter_entry(slot);
           accounts[n].name = "FILLER " + std::to_string(n);
           accounts[n].mail_waiting = list;
           save_user(n);
         }
       },
       2, "The mail system is full now.."},
  };
  for (const Case& c : cases) {
    // Logging on again comes before set_up: the first row changes board.user, and the later rows
    // count on a fresh copy with one letter sent.
    log_on(2);
    c.set_up();
    // Taken after set_up, which may write these files itself, so that the comparison shows only
    // what send_letter changed.
    const std::string before = test_pc.read_file(kMail) + test_pc.read_file(kUsers);
    test_pc.screen().cls();
    Dialogue d = sending(c.recipient);
    EXPECT_TRUE(d.expect(c.shown)) << c.what;
    ASSERT_TRUE(d.run_to_end()) << c.what;
    EXPECT_EQ(test_pc.read_file(kMail) + test_pc.read_file(kUsers), before) << c.what;
    EXPECT_EQ(board.user.mail_sent, board.user.security_level == 19 ? 3 : 1) << c.what;
  }
}

TEST_F(SendLetterTest, TheTitleAndTheAnonymousQuestion) {
  // Level 80 is asked without option A, and level 20 only with it; a letter to account 1 brings no
  // question even at level 99 with the option.
  const struct {
    int16_t level;
    bool option_a;
    int16_t recipient;
    const char* subject;
    const char* question;  // "" for none
  } cases[] = {
      {80, false, 3, "", "  Anonymous? [y/N]: "},
      {80, false, 3, "Your previous letter.", "Reply anonymously? [y/N]: "},
      {20, true, 3, "", "  Anonymous? [y/N]: "},
      {20, false, 3, "", ""},
      {99, true, 1, "Feedback.", ""},
  };
  log_on(2);
  for (const auto& c : cases) {
    board.user.security_level = c.level;
    board.config.option_letters = c.option_a ? "A" : "";
    test_pc.screen().cls();
    Dialogue d = sending(c.recipient, c.subject);
    if (*c.question != 0) {
      ASSERT_TRUE(d.expect(c.question)) << c.level << c.subject;
      d.type("\r");
    }
    ASSERT_TRUE(d.expect("Enter title for your letter.")) << c.level << c.subject;
    d.type("X\r");  // a title of one character gives the letter up
    ASSERT_TRUE(d.run_to_end());
    // Leaving off the first letter matches both Anonymous and anonymously, so one search covers
    // either wording. It needs the cls at the start of the round, or a question from an earlier
    // row could still be on the screen.
    EXPECT_EQ(test_pc.screen_contains("nonymous"), *c.question != 0) << c.level << c.subject;
  }
  EXPECT_EQ(board.user.mail_sent, 1);
  EXPECT_EQ(mailbox(3), "");
}

}  // namespace
}  // namespace tw::mail
