// Posting: the title and its checks, the editor, replies, uploads, and the reading position
// after a reply into a full sub.
#include <gtest/gtest.h>

#include "board/store_access.h"
#include "msgbase_fixture.h"

namespace tw::msgbase {
namespace {

using testing::Dialogue;

// Plays a caller who posts from the menu or the read prompt, then opens the sub again to compare
// the stored headers and text with what was typed. The constructor makes one sub and two accounts
// and logs on account 2 at level 30; tests adjust the sub record or the caller's level before
// enter(). Most dialogues pass through the title, its confirmation and the editor in that order,
// and type_lines covers the editor part. The stored text is checked through block_of, which hides
// whether it sits in the sub's text file or in a file of its own.
class PostingTest : public MessageBaseTest {
 protected:
  PostingTest() {
    make_subs(1);
    edit_sub(1, [](store::SubRecord& r) { r.name = "Chatter"; });
    add_user(3, "MARY JONES", "X", 30);
    log_on(2, "JOHN SMITH", 30);
  }
  void set_sub(const std::function<void(store::SubRecord&)>& change) { edit_sub(1, change); }
  // Lines for the line editor, each taken before the next, then /S.
  static void type_lines(Dialogue& d, const std::vector<std::string>& lines) {
    ASSERT_TRUE(d.expect("Enter \"/S\" to save"));
    for (const std::string& line : lines) {
      d.type(line + "\r");
      d.settle();
    }
    d.type("/S\r");
  }
  // Counts messages from 1, so block_of(1) belongs to headers(1)[0]. Text from the sub's own text
  // file is cut after its last carriage return, which drops what fills the rest of the block; a
  // block without one gives an empty string. Text kept in a separate file is returned whole.
  [[nodiscard]] std::string block_of(int i) {
    store::SubTable table(stores(board));
    store::OpenSub sub(stores(board), table, 1);
    const store::StoredText t = sub.text(sub.header(i));
    return t.in_file ? t.bytes : t.bytes.substr(0, t.bytes.rfind('\r') + 1);
  }
};

TEST_F(PostingTest, ATypedMessageIsStoredWithItsHeading) {
  Dialogue d = enter();
  ASSERT_TRUE(d.expect(kMenu));
  d.type("P");
  ASSERT_TRUE(d.expect("Enter the desired message name, Q/Quit"));
  d.type("Hi\r");
  ASSERT_TRUE(d.expect("The name must be at least three characters."));
  d.type("Hello there\r");
  ASSERT_TRUE(d.expect("Post this message? [Y/n]: "));
  d.type("N");  // the title again
  ASSERT_TRUE(d.expect("message name, Q/Quit"));
  d.type("Hello everyone\r");
  // An empty answer takes the default, which is Y here.
  d.type("\r");
  type_lines(d, {"First line.   ", "", "Third line."});
  ASSERT_TRUE(d.expect("Saved!"));
  ASSERT_TRUE(d.expect(kMenu));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(titles(1), (std::vector<std::string>{"Hello everyone"}));
  // The block starts with the author, the date and an empty line. The blanks typed after "First
  // line." are gone, while the empty second line is kept as a lone carriage return.
  EXPECT_EQ(block_of(1), "JOHN SMITH  (#2)\rAug 05, 1992 03:07 PM\r\rFirst line.\r\rThird line.\r");
  const store::MessageHeader h = headers(1)[0];
  // The count covers the typed lines, the empty one included, but not the heading.
  EXPECT_EQ(h.line_count, 3);
  EXPECT_EQ(h.kind, store::kTypedMessage);
  EXPECT_EQ(h.anonymous, 0);
  EXPECT_EQ(board.user.posts, 1);
  // The literal is split because a hex escape takes in every hex digit that follows: "\x032" would
  // be one character, not code 3 and a "2".
  EXPECT_NE(activity().find("\r\x03"
                            "2Posted msg on sub 1!\x03"
                            "0"),
            std::string::npos);
}

TEST_F(PostingTest, GivingUpAndTheRightToPost) {
  {
    Dialogue d = enter();
    ASSERT_TRUE(d.expect(kMenu));
    d.type("Pq\r");  // a lone q gives up
    ASSERT_TRUE(d.expect(kMenu));
    d.type("P\r");  // so does nothing
    ASSERT_TRUE(d.expect(kMenu));
    d.type("Q");
    ASSERT_TRUE(d.run_to_end());
  }
  // This is an upper bound on the level, so 30 and 96 are refused for being above 20, not for
  // being too low.
  set_sub([](store::SubRecord& r) { r.max_post_level = 20; });
  for (const int16_t level : {30, 96}) {
    board.user.security_level = level;
    Dialogue d = enter();
    ASSERT_TRUE(d.expect(kMenu));
    d.type("P");
    ASSERT_TRUE(d.expect("You can not post here!"));
    d.type("Q");
    ASSERT_TRUE(d.run_to_end());
  }
  board.user.security_level = 97;  // a sysop level passes the sub's most from the menu
  Dialogue d = enter();
  ASSERT_TRUE(d.expect(kMenu));
  d.type("P");
  ASSERT_TRUE(d.expect("message name, Q/Quit"));
  d.type("Q\rQ");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_TRUE(headers(1).empty());
}

TEST_F(PostingTest, AnonymityIsOfferedWhereTheSubAllowsItOrAboveLevel79) {
  set_sub([](store::SubRecord& r) { r.anonymous_ok = 1; });
  Dialogue d = enter();
  ASSERT_TRUE(d.expect(kMenu));
  // The first return ends the title and the second accepts the post; the caller is at level 30, so
  // the question about anonymity comes from the sub's setting.
  d.type("PSecret thing\r\r");
  ASSERT_TRUE(d.expect("Anonymous message? [y/N]: "));
  d.type("Y");
  type_lines(d, {"psst"});
  ASSERT_TRUE(d.expect("Saved!"));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(headers(1)[0].anonymous, 1);
}

TEST_F(PostingTest, ABothKindsSubAsksWhichItIs) {
  // With this type the title prompt also offers a voting question, and the confirmation takes V
  // besides Y and N.
  set_sub([](store::SubRecord& r) { r.sub_type = "VM"; });
  Dialogue d = enter();
  ASSERT_TRUE(d.expect(kMenu));
  d.type("P");
  ASSERT_TRUE(d.expect("Enter voting question or message name, Q/Quit"));
  d.type("Lunch plans\r");
  ASSERT_TRUE(d.expect("Post this?  \"V\" = Make vote topic: [Y/n/v]: "));
  d.type("X");  // asked again
  ASSERT_TRUE(d.expect("[Y/n/v]: "));
  d.type("N");
  ASSERT_TRUE(d.expect("No"));
  ASSERT_TRUE(d.expect("Q/Quit"));
  d.type("Lunch plans\r");
  d.type("V");
  ASSERT_TRUE(d.expect("Vote"));
  ASSERT_TRUE(d.expect("Write an elaboration?  [y/N]: "));
  d.type("Y");
  type_lines(d, {"Where do we eat?"});
  ASSERT_TRUE(d.expect("Done!"));
  ASSERT_TRUE(d.expect("{1} "));
  // Each choice ends with a return, so Pizza is 1 and Soup is 2; the empty returns lead on from
  // the list to the vote.
  d.type("Pizza\rSoup\r\r\r");
  ASSERT_TRUE(d.expect("Submit YOUR vote now:"));
  d.type("2");
  ASSERT_TRUE(d.expect("Saved!"));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  const store::MessageHeader h = headers(1)[0];
  EXPECT_TRUE(h.is_voting_topic());
  const store::VoteBlock v(block_of(1));
  EXPECT_TRUE(v.has_elaboration());
  EXPECT_EQ(v.elaboration(), (std::vector<std::string>{"Where do we eat?"}));
  // The author's own vote is already counted in the stored block: the 2 typed above gives Soup one
  // vote.
  EXPECT_EQ(v.votes(2), 1);
}

TEST_F(PostingTest, AReplyQuotesAndNamesTheMessageItAnswers) {
  post_as(3, "MARY JONES", 1, "Question", {"What time is it?"});
  Dialogue d = enter();
  ASSERT_TRUE(d.expect(kMenu));
  d.type("R1\r");
  ASSERT_TRUE(d.expect(kRead));
  d.type("R\r");
  ASSERT_TRUE(d.expect("Reply publicly to above message? [Y/n]: "));
  d.type("\r");
  ASSERT_TRUE(d.expect("message name, Q/Quit"));
  d.type("Answer\r\r");
  // /Q shows the answered message with numbered lines. Those lines stay out of the stored reply,
  // whose body is "Noon." alone.
  type_lines(d, {"/Q", "Noon."});
  ASSERT_TRUE(d.expect("1:What time is it?")) << "the reply quotes the message";
  ASSERT_TRUE(d.expect("Saved!"));
  ASSERT_TRUE(d.expect(" {2 msgs} Above=1 <?/Help>: ")) << "the same message's prompt";
  d.type("Q\r");
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  // The line naming the answered message stands between the heading and the body, with an empty
  // line on either side.
  EXPECT_EQ(block_of(2),
            "JOHN SMITH  (#2)\rAug 05, 1992 03:07 PM\r\rRegarding:  [Question]\r\rNoon.\r");
}

// The sub holds its most, so the reply purges message 2 and every later message moves down
// one: the prompt must still be for the message the caller replied to, and a kill must take
// that one.
TEST_F(PostingTest, AfterAReplyIntoAFullSubAKillTakesTheMessageOnScreen) {
  set_sub([](store::SubRecord& r) { r.max_messages = 5; });
  for (int n = 1; n <= 5; ++n)
    post(1, "Msg " + std::to_string(n), {"text " + std::to_string(n)});
  board.user.security_level = 95;
  Dialogue d = enter();
  ASSERT_TRUE(d.expect(kMenu));
  d.type("R4\r");
  ASSERT_TRUE(d.expect(" Message 004:   Msg 4"));
  // The answers in order: R, yes to a public reply, the title, yes to posting it, and the default
  // no to anonymity.
  d.type("R\r\rRe four\r\r\r");  // level 95 is asked about anonymity too
  type_lines(d, {"reply"});
  ASSERT_TRUE(d.expect("Saved!"));
  // One message went and one came, so the count stays at 5, while Msg 4 is now number 3.
  ASSERT_TRUE(d.expect(" {5 msgs} Above=3 <?/Help>: "));
  d.type("K\rY");
  ASSERT_TRUE(d.expect("Gone..!"));
  d.type("Q\r");
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  // After the purge the sub held Msg 1, Msg 3, Msg 4, Msg 5 and Re four. The kill took the third
  // of these; a position left at 4 would have taken Msg 5.
  EXPECT_EQ(titles(1), (std::vector<std::string>{"Msg 1", "Msg 3", "Msg 5", "Re four"}));
}

TEST_F(PostingTest, TheMessageOnScreenPurgedByAReplyIsShownBeforeAnyKill) {
  set_sub([](store::SubRecord& r) { r.max_messages = 5; });
  for (int n = 1; n <= 5; ++n)
    post(1, "Msg " + std::to_string(n));
  board.user.security_level = 95;
  Dialogue d = enter();
  ASSERT_TRUE(d.expect(kMenu));
  d.type("R2\r");
  ASSERT_TRUE(d.expect(" Message 002:   Msg 2"));
  d.type("R\r\rRe two\r\r\r");
  type_lines(d, {"reply"});
  ASSERT_TRUE(d.expect("Saved!"));
  d.type("K\r");  // message 2 is gone: what a kill would take is shown first
  ASSERT_TRUE(d.expect(" Message 001:   Msg 1"));
  d.type("Q\r");
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  // Five titles remain, so the K removed nothing: Msg 2 is missing because of the purge alone.
  EXPECT_EQ(titles(1), (std::vector<std::string>{"Msg 1", "Msg 3", "Msg 4", "Msg 5", "Re two"}));
}

TEST_F(PostingTest, UploadsAreMeasuredAgainstTheSubsLimitAndKeptWhereTheyFit) {
  const struct {
    int16_t max_upload;
    size_t size;
    bool stored;
    bool in_file;
  } cases[] = {
      {292, 100, false, false},  // a limit of 292 - 192 = 100 bytes refuses exactly 100
      {292, 99, true, false},
      {8000, 3588, true, false},
      {8000, 3589, true, true},
  };
  // The cases share one sub, so its message count must match the uploads accepted so far.
  int stored = 0;
  for (const auto& c : cases) {
    set_sub([&](store::SubRecord& r) { r.max_upload = c.max_upload; });
    std::string file;
    while (file.size() < c.size)
      file += "upload line\r\n";
    // The loop stops at or above the wanted size, so this only shortens: for 100 bytes, eight
    // lines of 13 make 104, and four bytes are cut off.
    file.resize(c.size, 'x');
    test_pc.write_file("C:\\TWBBS\\FILES\\UP.TXT", file);
    Dialogue d = enter();
    ASSERT_TRUE(d.expect(kMenu));
    d.type("PAn upload\r\r");
    ASSERT_TRUE(d.expect("Enter \"/S\" to save"));
    d.type("/U\r");
    // Lets the editor take the /U before the y is sent, since typing ahead of its end would be
    // lost.
    d.settle();
    d.type("y");
    ASSERT_TRUE(d.expect("You may upload your message file now."));
    ASSERT_TRUE(d.expect("Copy an existing file directly to this sub? [y/N]: "));
    d.type("Y");
    ASSERT_TRUE(d.expect(" (Q/Don't copy) -> "));
    d.type("C:\\TWBBS\\FILES\\UP.TXT\r");
    if (c.stored) {
      ASSERT_TRUE(d.expect("Saving your message .. Saved!")) << c.size;
      ++stored;
    } else {
      ASSERT_TRUE(d.expect("Sorry, the file you uploaded is too big.")) << c.size;
    }
    ASSERT_TRUE(d.expect(kMenu));
    d.type("Q");
    ASSERT_TRUE(d.run_to_end());
    ASSERT_EQ(headers(1).size(), static_cast<size_t>(stored)) << c.size;
    EXPECT_FALSE(test_pc.file_exists("C:\\TWBBS\\BATCH\\TEMPMSG.TXT"));
    // A refused upload has no header to look at, and in the first case the list is still empty, so
    // back() would be undefined.
    if (!c.stored) continue;
    const store::MessageHeader h = headers(1).back();
    EXPECT_EQ(h.kind, store::kUploadedMessage);
    // An upload counts as one line whatever it holds; the one of 99 bytes has seven full lines and
    // part of an eighth.
    EXPECT_EQ(h.line_count, 1);
    EXPECT_EQ(h.kept_in_file(), c.in_file) << c.size;
  }
}

// The sysop's copy of a named file is a copy on the board's drives, never a command line: a name
// that is no file of the board copies nothing and starts no program.
TEST_F(PostingTest, TheSysopsCopyOfANamedFileRunsNoCommand) {
  test_pc.write_file("C:\\TWBBS\\FILES\\UP.TXT", "copied text\r\n");
  // The first two names carry command-line characters after a path that exists, so a copy handed
  // to a command interpreter would act on them.
  for (const char* name : {"C:\\TWBBS\\FILES\\UP.TXT & DEL C:\\*.*",
                           "C:\\TWBBS\\FILES\\UP.TXT|FORMAT", "C:\\TWBBS\\FILES\\UP.TXT"}) {
    Dialogue d = enter();
    ASSERT_TRUE(d.expect(kMenu));
    d.type("PCopied\r\r");
    ASSERT_TRUE(d.expect("Enter \"/S\" to save"));
    d.type("/U\r");
    d.settle();
    d.type("y");  // what is typed ahead of the editor's end is dropped: the next answer waits
    ASSERT_TRUE(d.expect("Copy an existing file directly to this sub? [y/N]: "));
    d.type("Y");
    ASSERT_TRUE(d.expect(" (Q/Don't copy) -> "));
    d.type(std::string(name) + "\r");
    ASSERT_TRUE(d.expect(kMenu));
    d.type("Q");
    ASSERT_TRUE(d.run_to_end());
  }
  EXPECT_TRUE(test_pc.launcher()->runs().empty());
  EXPECT_EQ(headers(1).size(), 1u) << "only the plain name was copied";
  // The source is still there, so the copy left it in place and the DEL in the first name had no
  // effect.
  EXPECT_TRUE(test_pc.file_exists("C:\\TWBBS\\FILES\\UP.TXT"));
}

}  // namespace
}  // namespace tw::msgbase
