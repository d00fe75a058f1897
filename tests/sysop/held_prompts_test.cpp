// The prompts that give up on the abort code, each interrupted by the sysop's hot-key menu: once
// the sysop resumes the call the same prompt is asked again and its answer goes on as usual,
// rather than the menu's leaving being taken for Q.
#include <gtest/gtest.h>

#include <functional>

#include "board/store_access.h"
#include "mail/read_mail.h"
#include "msgbase/msgbase_fixture.h"
#include "platform/console/keyboard.h"
#include "store/mail/letter_block.h"
#include "store/mail/mail_file.h"
#include "sysop/sysop_services.h"

namespace tw::sysop {
namespace {

using testing::Dialogue;

// Drives four prompts through the same interruption: reach the prompt, press F1, leave the hot-key
// menu with Q, then answer the prompt when it is asked again. The constructor lays what the
// sections need, namely three sub-boards, one new post in each of the first two, and two letters
// for the caller, account 2. Each table row supplies the section to run, the keys up to the
// prompt, the prompt's end and an answer; hold_at plays one row in a Dialogue of its own.
class HeldPromptsTest : public msgbase::MessageBaseTest {
 protected:
  HeldPromptsTest() {
    make_subs(3);
    const char* names[] = {"Chatter", "Games", "Polls"};
    for (int n = 1; n <= 3; ++n)
      edit_sub(n, [&](store::SubRecord& r) { r.name = names[n - 1]; });
    // Type V makes the third sub take voting topics, which the voting row depends on when it posts
    // there.
    edit_sub(3, [](store::SubRecord& r) { r.sub_type = "V"; });
    add_user(3, "MARY JONES", "X", 30);
    log_on(2, "JOHN SMITH", 30);
    post_as(3, "MARY JONES", 1, "New chat");
    post_as(3, "MARY JONES", 2, "New game");
    lay_mail_file();
    lay_letter("First letter");
    lay_letter("Second letter");
    install_sysop_services(board);
  }

  // Puts a letter from account 3 into a free slot for account 2. The mail file must have been laid
  // and both accounts added before this is called.
  void lay_letter(const std::string& title) {
    store::LetterDraft draft;
    draft.sender_account = 3;
    draft.title = title;
    draft.sender = store::letter_sender("Mary Jones", 3);
    draft.date = "Aug 04, 1992 10:00 AM";
    draft.lines = {"Hello."};
    const int32_t slot = board::free_mail_slot(board);
    ASSERT_EQ(board::deliver_letter(board, 2, slot, store::build_letter(draft).text),
              store::Delivery::kDelivered);
    // Delivery changes the stored user record, while the caller is already logged on with a copy
    // in memory. Without this refresh the mail section would work from the old count of waiting
    // letters.
    board.user.mail_waiting = board::read_user(board, 2).mail_waiting;
  }
};

TEST_F(HeldPromptsTest, EachPromptIsAskedAgainAfterTheHold) {
  struct Row {
    const char* name;
    std::function<void()> section;         // where the caller is
    std::function<void(Dialogue&)> reach;  // up to the prompt
    const char* prompt;                    // its end, as the console shows it
    std::function<void(Dialogue&)> go_on;  // an answer, and what shows it was taken
  };
  const Row rows[] = {
      {"the read prompt of a global newscan", [this] { (void)msgbase::message_base(board, {}); },
       [](Dialogue& d) {
         ASSERT_TRUE(d.expect(kMenu));
         d.type("G");
         ASSERT_TRUE(d.expect("[return] = Start, (Q), (#): "));
         d.type("\r");
         ASSERT_TRUE(d.expect(" Message 001:   New chat"));
       },
       kRead,
       [](Dialogue& d) {
         // Chatter has one new message, so Return ends that sub and asks about adding to it. Going
         // on to Games proves that the newscan survived; a Q would have stopped it before New
         // game.
         d.type("\r");
         ASSERT_TRUE(d.expect("Add to Chatter? [y/N]: "));
         d.type("N");
         ASSERT_TRUE(d.expect(" Message 001:   New game")) << "the newscan goes on";
       }},
      {"the mail start prompt", [this] { mail::read_mail(board); },
       [](Dialogue& d) {
         ASSERT_TRUE(d.expect("  Read your mail now? [y/N]: "));
         d.type("Y");
       },
       "to start, (Q)uit: ",
       [](Dialogue& d) {
         d.type("\r");
         ASSERT_TRUE(d.expect("First letter"));
       }},
      {"the post title prompt", [this] { (void)msgbase::message_base(board, {}); },
       [](Dialogue& d) {
         ASSERT_TRUE(d.expect(kMenu));
         d.type("P");
         ASSERT_TRUE(d.expect("Enter the desired message name, Q/Quit"));
       },
       "   /> ",
       [](Dialogue& d) {
         d.type("Hello everyone\r");
         ASSERT_TRUE(d.expect("Post this message? [Y/n]: "));
       }},
      {"a voting category prompt", [this] { (void)msgbase::message_base(board, {}); },
       [](Dialogue& d) {
         ASSERT_TRUE(d.expect(kMenu));
         d.type("3\r");
         ASSERT_TRUE(d.expect("Polls"));
         ASSERT_TRUE(d.expect(kMenu));
         d.type("P");
         ASSERT_TRUE(d.expect("Enter your voting question, Q/Quit"));
         d.type("Best editor?\r");
         ASSERT_TRUE(d.expect("Add this voting topic? [Y/n]: "));
         d.type("\r");
         ASSERT_TRUE(d.expect("Write an elaboration?  [y/N]: "));
         d.type("N");
         ASSERT_TRUE(d.expect("{1} "));
         d.type("Full screen\r");
         ASSERT_TRUE(d.expect("{2} "));
       },
       "{2} ",
       [](Dialogue& d) {
         d.type("Line\r");
         ASSERT_TRUE(d.expect("{3} ")) << "the topic is still being made";
       }},
  };
  // Each row on its own: a failed expectation ends that row only.
  auto hold_at = [this](const Row& row) {
    SCOPED_TRACE(row.name);
    Dialogue d(test_pc, [&row](platform::Pc&) { row.section(); });
    row.reach(d);
    // reach may stop at text printed before the prompt, or right after typing a key, as the mail
    // row does. Settling lets the section get to its prompt, so that F1 interrupts that prompt and
    // not an earlier step.
    d.settle();
    d.type(platform::extended_key(platform::scan::kF1));
    ASSERT_TRUE(d.expect("Choose: "));
    d.type("Q");
    ASSERT_TRUE(d.expect("Resume your call.."));
    // The voting row has already met this text once in reach, so here it has to come a second
    // time.
    ASSERT_TRUE(d.expect(row.prompt)) << "the prompt is shown again";
    row.go_on(d);
    // Holding and resuming must not leave the call marked as ending.
    EXPECT_FALSE(board.call.ending());
  };
  for (const Row& row : rows)
    hold_at(row);
}

}  // namespace
}  // namespace tw::sysop
