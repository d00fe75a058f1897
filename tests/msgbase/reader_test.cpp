// Reading: the message display, the read prompt and its answers, and what reading leaves behind.
#include "msgbase/reader.h"
#include "board/store_access.h"
#include "msgbase/author.h"

#include <gtest/gtest.h>

#include "store/kit/record_layout.h"

#include "msgbase_fixture.h"
#include "platform/console/keyboard.h"
#include "store/kit/slot_file.h"
#include "store/users/user_file.h"

namespace tw::msgbase {
namespace {

using testing::Dialogue;

class ReaderTest : public MessageBaseTest {
 protected:
  // Account 3 writes the five messages, serials 101 to 105, and account 2 reads them at level 30.
  // The caller is therefore neither the author nor a sysop unless a test adds a message or raises
  // the level.
  ReaderTest() {
    make_subs(1);
    edit_sub(1, [](store::SubRecord& r) { r.name = "Chatter"; });
    add_user(3, "MARY JONES", "X", 30);
    for (int n = 1; n <= 5; ++n)
      post_as(3, "MARY JONES", 1, "Title " + std::to_string(n), {"Line of " + std::to_string(n)});
    log_on(2, "JOHN SMITH", 30);
  }
  // The menu's R, from message `from`, at the next menu prompt.
  void read_from_menu(Dialogue& d, int from) {
    ASSERT_TRUE(d.expect(board.user.ansi != 0 ? "[?]: " : kMenu));
    d.type("R");
    ASSERT_TRUE(d.expect("Enter starting number, {1-"));
    d.type(std::to_string(from) + "\r");
  }
};

TEST_F(ReaderTest, AMessageShowsItsHeadingAuthorDateAndText) {
  Dialogue d = enter();
  read_from_menu(d, 2);
  ASSERT_TRUE(d.expect(" Message 002:   Title 2"));
  ASSERT_TRUE(d.expect("  Written by:   MARY JONES  (#3)"));
  ASSERT_TRUE(d.expect("   Post date:   Aug 05, 1992 03:07 PM"));
  ASSERT_TRUE(d.expect("Line of 2"));
  ASSERT_TRUE(d.expect("[Chatter  (#1)]"));
  ASSERT_TRUE(d.expect(" {5 msgs} Above=2 <?/Help>: "));
  EXPECT_EQ(board.user.message_mark, 102) << "the mark follows the highest serial read";
  d.type("Q\r");
  ASSERT_TRUE(d.expect(kMenu));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

TEST_F(ReaderTest, GoingOnPastTheLastAsksToAddToTheSub) {
  {
    Dialogue d = enter();
    read_from_menu(d, 3);
    for (const char* title : {"Title 3", "Title 4", "Title 5"}) {
      ASSERT_TRUE(d.expect(title));
      ASSERT_TRUE(d.expect(kRead));
      // A bare return moves to the next message; the third one, typed at message 5, has nowhere to
      // go and brings up the question.
      d.type("\r");
    }
    ASSERT_TRUE(d.expect("Add to Chatter? [y/N]: "));
    d.type("N");
    ASSERT_TRUE(d.expect(kMenu));
    d.type("Q");
    ASSERT_TRUE(d.run_to_end());
  }
  // Without the right to post, no question.
  store::SubRecord r = sub_on_disk(1);
  // The caller's level of 30 is now below what the sub asks for posting.
  r.post_level = 50;
  put_sub(1, r);
  Dialogue d = enter();
  read_from_menu(d, 5);
  ASSERT_TRUE(d.expect(kRead));
  d.type("+\r");
  ASSERT_TRUE(d.expect(kMenu));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  // The whole output is searched, because the menu prompt shows merely that reading ended, not
  // what came before it.
  EXPECT_EQ(d.local().all().find("Add to Chatter?"), std::string::npos);
}

TEST_F(ReaderTest, TheReadPromptTakesNumbersAndMovesBack) {
  Dialogue d = enter();
  read_from_menu(d, 2);
  // The answers build on each other from message 2: 0 and 9 stay there, 4 jumps, - and B step back
  // to 3 and 2, A shows 2 again, 1 jumps, B stays at the first message, and N goes on to 2.
  // Changing one step shifts those after it.
  const struct {
    const char* answer;
    const char* shown;
  } steps[] = {
      {"0", " {5 msgs} Above=2 "},  // ignored
      {"9", "Out of range!"},      {"4", " Message 004:"}, {"-", " Message 003:"},
      {"B", " Message 002:"},      {"A", " Message 002:"}, {"1", " Message 001:"},
      {"B", " {5 msgs} Above=1 "},  // no message before the first
      {"N", " Message 002:"},
  };
  for (const auto& s : steps) {
    ASSERT_TRUE(d.expect(kRead));
    d.type(std::string(s.answer) + "\r");
    ASSERT_TRUE(d.expect(s.shown)) << s.answer;
  }
  ASSERT_TRUE(d.expect(kRead));
  d.type("J\r");
  ASSERT_TRUE(d.expect(kMenu));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

TEST_F(ReaderTest, AKillShowsTheMessageThatTookItsNumber) {
  // At this level the caller may kill a message written by account 3, which level 30 may not.
  board.user.security_level = 95;
  Dialogue d = enter();
  read_from_menu(d, 3);
  ASSERT_TRUE(d.expect(kRead));
  d.type("K\r");
  ASSERT_TRUE(d.expect("Remove the above message? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect("Gone..!"));
  // Title 4 moved down from 4 to 3, so staying at the same number shows the next message without
  // skipping it.
  ASSERT_TRUE(d.expect(" Message 003:   Title 4"));
  d.type("Q\r");
  ASSERT_TRUE(d.expect(kMenu));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(titles(1), (std::vector<std::string>{"Title 1", "Title 2", "Title 4", "Title 5"}));
  EXPECT_NE(activity().find("Message killed [Title 3]"), std::string::npos);
}

TEST_F(ReaderTest, OnlyTheAuthorOrASysopMayAlterAMessage) {
  Dialogue d = enter();
  read_from_menu(d, 1);
  ASSERT_TRUE(d.expect(kRead));
  d.type("K\r");
  // The refusal comes in place of the confirmation question, so no Y or N is due before the next
  // answer.
  ASSERT_TRUE(d.expect("You can not alter that message."));
  d.type("E\r");
  ASSERT_TRUE(d.expect("You can not alter that message."));
  d.type("Q\r");
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(headers(1).size(), 5u);
}

TEST_F(ReaderTest, EditingNeedsTheFullScreenEditorAndATypedMessage) {
  // Message 6 is the caller's own, so a refusal can't come from the check on authorship.
  post(1, "Mine");
  const struct {
    int16_t ansi;
    int16_t editor;
    const char* said;
  } cases[] = {
      {1, 0, "You must be using the full-screen editor to edit a message."},
      // Without ANSI the line editor would start empty and the edit would wipe the text.
      {0, 3, "You must be using the full-screen editor to edit a message."},
  };
  for (const auto& c : cases) {
    board.user.ansi = c.ansi;
    board.user.editor_mode = c.editor;
    Dialogue d = enter();
    read_from_menu(d, 6);
    // The read prompt also looks different with ANSI on, so the text to wait for depends on the
    // case.
    ASSERT_TRUE(d.expect(c.ansi != 0 ? "],[?]: " : kRead));
    d.type("E\r");
    ASSERT_TRUE(d.expect(c.said));
    d.type("Q\r");
    d.type("Q");
    ASSERT_TRUE(d.run_to_end());
  }
}

TEST_F(ReaderTest, AnEditKeepsTheAuthorDatesTheEditAndStaysInPlace) {
  post(1, "Mine", {"old line", "second"});
  // Noted before the edit so that the stored place of the text can be compared afterwards.
  const int32_t position = headers(1)[5].position;
  // The full-screen editor needs ANSI as well as a fitting editor mode; the test before this one
  // shows each refused without the other.
  board.user.ansi = 1;
  board.user.editor_mode = 6;
  test_pc.write_file("C:\\TWBBS\\TEXT\\EDITFSED", "Full-screen help\r\n");
  Dialogue d = enter();
  read_from_menu(d, 6);
  ASSERT_TRUE(d.expect("],[?]: "));
  d.type("E\r");
  ASSERT_TRUE(d.expect("Edit the above message? [y/N]: "));
  d.type("Y");
  d.settle();
  const std::string down = platform::extended_key(platform::scan::kDown);
  // The editor opens with the old text and the cursor at its top. Two steps down pass "old line"
  // and "second", so "third" is added below them and not typed over them. A lower-case /s saves
  // too.
  d.type(down + down + "third\r/s\r");
  ASSERT_TRUE(d.expect("Saved!  [Message edited!]"));
  ASSERT_TRUE(d.expect("],[?]: "));
  d.type("Q\r");
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  const store::MessageHeader h = headers(1)[5];
  EXPECT_EQ(h.position, position);
  store::SubTable table(stores(board));
  store::OpenSub sub(stores(board), table, 1);
  const store::MessageParts parts = store::parse_block(sub.text(h).bytes);
  EXPECT_EQ(parts.author, "JOHN SMITH  (#2)");
  // The original date stays and the mark is added after it; the time of the edit is not stored
  // here.
  EXPECT_EQ(parts.date, "Aug 05, 1992 03:07 PM  [Edited]");
  // The empty first entry is the line that separates the heading from the text, so an edit must
  // keep it.
  EXPECT_EQ(parts.body, (std::vector<std::string>{"", "old line", "second", "third"}));
  EXPECT_NE(activity().find("Message Edited [Mine]"), std::string::npos);
}

TEST_F(ReaderTest, ADamagedTextFileTakesTheSubOutOfServiceForReading) {
  std::string text = test_pc.read_file("C:\\TWBBS\\MSGS\\SUB.1");
  // Cuts the text file short so that message 2 can still be read and message 3 can't. The damage
  // therefore shows when N reaches message 3, not on entering the sub.
  test_pc.write_file("C:\\TWBBS\\MSGS\\SUB.1", text.substr(0, 3780 * 3 + 10));
  Dialogue d = enter();
  read_from_menu(d, 2);
  ASSERT_TRUE(d.expect(kRead));
  d.type("N\r");
  ASSERT_TRUE(d.expect("The sub message file has been corrupted!!"));
  ASSERT_TRUE(d.expect("  This sub-board is out of service now.  "));
  ASSERT_TRUE(d.expect("to continue .. "));
  d.type("\r");
  ASSERT_TRUE(d.expect(kMenu));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_NE(activity().find(" Sub board # 1 is messed.  Delete the sub. "), std::string::npos);
}

TEST_F(ReaderTest, AnonymousMessagesHideTheAuthorBelowLevel90) {
  std::string titles_file = test_pc.read_file("C:\\TWBBS\\MSGS\\TTL.1");
  // The first 128 bytes are the header of message 1. It is decoded, changed and put back in the
  // same place, which leaves the headers after it untouched.
  store::MessageHeader h = store::decode_record<store::MessageHeader>(titles_file.substr(0, 128));
  h.anonymous = 1;
  titles_file.replace(0, 128, store::encode_record(h));
  test_pc.write_file("C:\\TWBBS\\MSGS\\TTL.1", titles_file);
  for (const int16_t level : {30, 90}) {
    board.user.security_level = level;
    Dialogue d = enter();
    read_from_menu(d, 1);
    ASSERT_TRUE(d.expect("  Written by:   < Anonymous User >"));
    ASSERT_TRUE(d.expect("   Post date:    < Date Unknown >"));
    // Level 90 sees the same hidden heading as level 30 and gets the author's name in an extra
    // line.
    if (level == 90) {
      ASSERT_TRUE(d.expect("Anonymous message by: MARY JONES"));
    }
    ASSERT_TRUE(d.expect(kRead));
    d.type("D\r");
    if (level == 30) {
      ASSERT_TRUE(d.expect("You can not download an anonymous message!"));
    }
    d.type("Q\r");
    d.type("Q");
    ASSERT_TRUE(d.run_to_end());
  }
}

TEST_F(ReaderTest, DownloadingSavesTheTextWithoutColourCodes) {
  // The colour codes are character 3 followed by a digit, and the literal is split so that the
  // digit doesn't become part of the hex escape.
  post(1, "Colours",
       {"\x03"
        "4Red\x03"
        "0 text"});
  // At the console the message is appended to MSGSAVE.TXT, which stays.
  for (int round = 1; round <= 2; ++round) {
    Dialogue d = enter();
    read_from_menu(d, 6);
    ASSERT_TRUE(d.expect(kRead));
    d.type("D\r");
    ASSERT_TRUE(d.expect("Message appended to \\TWBBS\\MSGSAVE.TXT  (Length ="));
    d.type("Q\r");
    d.type("Q");
    ASSERT_TRUE(d.run_to_end());
  }
  // The saved entry has a rule of 79 dashes, the title, and then the stored block with its
  // carriage returns turned into CR LF and the colour codes taken out, so "Red text" is plain.
  const std::string once = std::string(79, '-') + "\r\nMessage title:  Colours\r\n" +
                           "JOHN SMITH  (#2)\r\nAug 05, 1992 03:07 PM\r\n\r\nRed text\r\n";
  EXPECT_EQ(test_pc.read_file("C:\\TWBBS\\MSGSAVE.TXT"), once + once);

  // A remote caller gets TEMPMSG.TXT through the transfer entry; a caller who quits its
  // protocol menu hears the message was not downloaded, and the file goes again.
  go_remote();
  Dialogue d = enter();
  read_from_menu(d, 6);
  ASSERT_TRUE(d.expect(kRead));
  d.type("D\r");
  // The file offered to a remote caller is as long as one console entry, although MSGSAVE.TXT
  // already holds two.
  ASSERT_TRUE(d.expect(" Message ready for download!  File size = " + std::to_string(once.size()) +
                       " bytes "));
  ASSERT_TRUE(d.expect("Choose protocol: [?/List]: "));
  d.type("Q");
  ASSERT_TRUE(d.expect("Message not downloaded.."));
  d.type("Q\r");
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_FALSE(test_pc.file_exists("C:\\TWBBS\\BATCH\\TEMPMSG.TXT"));
}

TEST_F(ReaderTest, AMissingMessageFileIsSaidAndNothingIsDownloaded) {
  store::SubTable table(stores(board));
  {
    // The inner block closes the sub again before the caller's dialogue opens it.
    store::OpenSub sub(stores(board), table, 1);
    store::NewMessage m;
    m.title = "In a file";
    m.text = store::message_text(store::message_head("JOHN SMITH  (#2)", "date"), {"text"});
    // Asks for a separate file although the text is short. The message gets serial 106, after 101
    // to 105, and its file is named M106.
    m.in_file = true;
    ASSERT_TRUE(sub.post(m, author_of(board)));
  }
  test_pc.dos().kill("C:\\TWBBS\\MSGS\\M106");
  Dialogue d = enter();
  // Starts one message earlier, so the missing file is met by moving on to message 6.
  read_from_menu(d, 5);
  ASSERT_TRUE(d.expect(kRead));
  d.type("\r");
  ASSERT_TRUE(d.expect("Filename [C:\\TWBBS\\MSGS\\M106] not found!"));
  // The read prompt still comes up for the message without text, and D then has to refuse by
  // itself.
  ASSERT_TRUE(d.expect(kRead));
  d.type("D\r");
  ASSERT_TRUE(d.expect("There's nothing to download!"));
  d.type("Q\r");
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

TEST_F(ReaderTest, PostingAtTheReadPromptLeavesLevelsAboveTheSubsMostOut) {
  store::SubRecord r = sub_on_disk(1);
  r.max_post_level = 90;
  put_sub(1, r);
  board.user.security_level = 97;
  Dialogue d = enter();
  read_from_menu(d, 1);
  // Both the reply and the new post are refused at level 97, although the menu's P lets that level
  // pass the sub's upper bound.
  for (const char* answer : {"R\r", "P\r"}) {
    ASSERT_TRUE(d.expect(kRead));
    d.type(answer);
    ASSERT_TRUE(d.expect("You can't post on this sub."));
  }
  d.type("Q\r");
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

TEST_F(ReaderTest, ALetterGoesToTheAuthorWhileTheAccountIsTheirs) {
  std::vector<std::pair<int16_t, std::string>> letters;
  std::vector<std::string> quoted;
  // Stands in for the mail part and records what it is handed. The subject and the quotes arrive
  // as views, so they are copied into vectors that are declared before the dialogue and outlive
  // it.
  board.send_letter = [&letters, &quoted](board::Board&, int16_t to, std::string_view subject,
                                          std::span<const std::string> quotes) {
    letters.emplace_back(to, std::string(subject));
    quoted.assign(quotes.begin(), quotes.end());
  };
  post(1, "Mine");
  Dialogue d = enter();
  read_from_menu(d, 1);
  ASSERT_TRUE(d.expect(kRead));
  d.type("M\r");
  ASSERT_TRUE(d.expect("Send a letter to MARY JONES? [Y/n]: "));
  d.type("\r");
  ASSERT_TRUE(d.expect(kRead));
  d.type("6\r");
  ASSERT_TRUE(d.expect(kRead));
  d.type("M\r");
  ASSERT_TRUE(d.expect("You were the author of that message."));
  // Account 3 now belongs to someone else.
  accounts[3].name = "NEW OWNER";
  save_user(3);
  d.type("1\r");
  ASSERT_TRUE(d.expect(kRead));
  d.type("M\r");
  ASSERT_TRUE(d.expect("That user no longer exists."));
  d.type("Q\r");
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  // One letter from three tries: the caller's own message and the account with a new name are
  // turned away before the hook is called.
  ASSERT_EQ(letters.size(), 1u);
  EXPECT_EQ(letters[0].first, 3);
  EXPECT_EQ(letters[0].second, "Your msg: Title 1");
  // The quote holds the body alone, without the author and date lines of the stored block.
  EXPECT_EQ(quoted, std::vector<std::string>{"Line of 1"}) << "the letter quotes the message";
}

TEST_F(ReaderTest, TTogglesTheSubsNewscanFlag) {
  Dialogue d = enter();
  read_from_menu(d, 1);
  ASSERT_TRUE(d.expect(kRead));
  d.type("T\r");
  ASSERT_TRUE(d.expect("Chatter config is now [OFF]"));
  // Sub 1 has its flag at index 0, and the flag has changed by the time the answer is on screen,
  // before the caller leaves the reader.
  EXPECT_EQ(board.user.sub_newscan[0], '0');
  d.type("T\r");
  ASSERT_TRUE(d.expect("Chatter config is now [ON!]"));
  EXPECT_EQ(board.user.sub_newscan[0], '1');
  d.type("Q\r");
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

}  // namespace
}  // namespace tw::msgbase
