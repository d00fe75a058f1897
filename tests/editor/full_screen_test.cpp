// The full-screen editor in whole dialogues: what the caller and the sysop see, the keys, the
// commands, the limits and the end of the call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor_fixture.h"
#include "platform/console/keyboard.h"

namespace tw::editor {
namespace {

using testing::Dialogue;

// Keys of the local keyboard as strings, so that they can be joined to text in one type() call.
// They take the scan code path; a caller's cursor keys are sent as escape sequences instead.
const std::string kHome = platform::extended_key(platform::scan::kHome);
const std::string kDown = platform::extended_key(platform::scan::kDown);
const std::string kPgDn = platform::extended_key(platform::scan::kPgDn);
const std::string kF10 = platform::extended_key(platform::scan::kF10);

using FullScreenTest = EditorTest;

TEST_F(FullScreenTest, TheScreenShowsTitleDateRulerAndStatus) {
  Dialogue d = new_message();
  d.settle();
  // The two hints line up: "Title:  Greetings" is 17 characters and 40 spaces follow, the date
  // line is 29 and 28 follow, so both hints start in column 58.
  EXPECT_EQ(trimmed_row(2), "Title:  Greetings" + std::string(40, ' ') + "\"/S\" = Save document");
  EXPECT_EQ(trimmed_row(3),
            " Date:  Aug 05, 1992 03:07 PM" + std::string(28, ' ') + "\"/?\" = More commands");
  EXPECT_EQ(trimmed_row(4),
            "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5"
            "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4\xAB"
            "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5"
            "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4");
  // row() rather than trimmed_row(), so the blanks that fill the status row to its end are checked
  // too.
  EXPECT_EQ(row(24),
            "  [INS]    [\x14]      Pg 1         Max=45 lines           For: Standard Message"
            "   ");
  // A screen attribute holds the background in its high four bits and the foreground in the low
  // four: 0x1F is background 1, blue, with foreground 15, white.
  EXPECT_EQ(pc->screen().cell(2, 1).attr, 0x0E) << "Title: in yellow";
  EXPECT_EQ(pc->screen().cell(2, 9).attr, 0x0B) << "the title in bright cyan";
  EXPECT_EQ(pc->screen().cell(4, 1).attr, 0x1F) << "the ruler white on blue";
  EXPECT_EQ(cursor_row(), 5);
  EXPECT_EQ(cursor_column(), 1);
  // The text colour can be read once a character has been written in it, hence the x before the
  // check.
  d.type("x");
  d.settle();
  EXPECT_EQ(pc->screen().cell(5, 1).attr, 0x0A) << "editor_mode 6: text colour 5, bright green";
}

TEST_F(FullScreenTest, TypedLinesAreSavedWithColourCodes) {
  Dialogue d = new_message();
  d.type("First line with |4colour\r\rThird line\r/s\r");
  ASSERT_TRUE(d.run_to_end());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->outcome, EditOutcome::kSaved);
  // code() is the number of lines saved. The blank second line counts, the line that held "/s"
  // does not.
  EXPECT_EQ(result->code(), 3);
  EXPECT_EQ(result->code(), 3);
  // The literal is split after \x03 because a hex escape runs on through every hex digit: joined
  // up, the 4 and the c of "colour" would become part of it.
  EXPECT_EQ(stored(4), (std::vector<std::string>{"First line with \x03"
                                                 "4colour",
                                                 "", "Third line", ""}));
  EXPECT_EQ(trimmed_row(24), "Saving ( 3 lines) ..");
}

TEST_F(FullScreenTest, EditingExistingTextShowsAndRestoresItsColourCodes) {
  const std::vector<std::string> message{
      "\x03"
      "2Yellow\x03"
      "0 words",
      "", "plain"};
  Dialogue d = edit({.title = "An old message", .label = kLabelMessageEdit, .document = message});
  d.settle();
  EXPECT_EQ(trimmed_row(5), "|2Yellow|0 words");
  EXPECT_EQ(trimmed_row(7), "plain");
  EXPECT_EQ(cells(24, 12, 3), "[-]") << "reflow starts off for existing text";
  d.type(kDown + kDown + kDown + "/s\r");
  ASSERT_TRUE(d.run_to_end());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->code(), 3);
  EXPECT_EQ(stored(3), message);
}

// A quoted line takes the place of the command that asked for it: "/q2" typed on row 5 turns into
// the quote there and the cursor goes on to row 6.
TEST_F(FullScreenTest, QuotingFromTheQuoteBuffer) {
  const std::vector<std::string> quotes{"first quoted",
                                        "second \x03"
                                        "5green",
                                        "third", "fourth"};
  Dialogue d = edit({.title = "Greetings", .label = kLabelMessage, .quotes = quotes});
  d.type("/q2\r");
  d.settle();
  EXPECT_EQ(trimmed_row(5), "> second |5green");
  EXPECT_EQ(cursor_row(), 6);
  d.type("/q5\r");  // more than the buffer holds: the buffer is listed instead
  ASSERT_TRUE(d.expect(" Quote Buffer Lists As Follows: "));
  ASSERT_TRUE(d.expect("1:first quoted"));
  ASSERT_TRUE(d.expect("4:fourth"));
  d.type(" ");
  d.settle();
  EXPECT_EQ(trimmed_row(2).substr(0, 17), "Title:  Greetings") << "redrawn";
  EXPECT_EQ(trimmed_row(5), "> second |5green");
  EXPECT_EQ(trimmed_row(6), "") << "the command line is emptied";
  d.type("/s\r");
  ASSERT_TRUE(d.run_to_end());
  // On screen the colour code shows as |5; in the saved line it is the \x03 code of the quote
  // again.
  EXPECT_EQ(stored(1), (std::vector<std::string>{"> second \x03"
                                                 "5green"}));
}

TEST_F(FullScreenTest, AnEmptyQuoteBufferSaysSoOnTheCommandRow) {
  Dialogue d = new_message();
  d.type("text\r/ql\r");
  d.settle();
  EXPECT_EQ(trimmed_row(6), "The quote buffer is empty!");
  d.type("x");  // a key takes the message away
  d.settle();
  EXPECT_EQ(trimmed_row(6), "");
  // This works as a command because the x was swallowed. Had it been typed, the line would read
  // "x/s" and be saved as text.
  d.type("/s\r");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(result->code(), 1) << "the key that took the message away was not typed";
}

// An abort and a save of nothing both end in kNothing, so the text on the screen is what tells
// them apart. A "no" empties the command row and leaves the document as it was.
TEST_F(FullScreenTest, AbortAsksAndNothingEnteredAborts) {
  Dialogue d = new_message();
  d.type("keep me\r/a\r");
  d.settle();
  EXPECT_EQ(trimmed_row(6), "ABORT document? [y/N]:");
  d.type("n");
  d.settle();
  EXPECT_EQ(trimmed_row(6), "");
  EXPECT_EQ(trimmed_row(5), "keep me");
  d.type("/abt\r");
  d.settle();
  d.type("Y");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(result->outcome, EditOutcome::kNothing);
  EXPECT_TRUE(test_pc.screen_contains("Document aborted!"));

  // A second dialogue on the same board; its outcome replaces the first one in result. Two blank
  // lines do not count as a document.
  Dialogue empty = new_message();
  empty.type("\r\r/s\r");
  ASSERT_TRUE(empty.run_to_end());
  EXPECT_EQ(result->outcome, EditOutcome::kNothing);
  EXPECT_TRUE(test_pc.screen_contains("Nothing entered!  Document aborted!"));
}

TEST_F(FullScreenTest, HelpListColourAndClear) {
  Dialogue d = new_message();
  d.type("a line |3here\r/?\r");
  ASSERT_TRUE(d.expect("Full-screen help"));
  d.type("x");
  d.settle();
  EXPECT_EQ(trimmed_row(5), "a line |3here");

  d.type("/l\r");
  ASSERT_TRUE(d.expect(" Your file reads: (1 lines) "));
  ASSERT_TRUE(d.expect("a line here")) << "listed with its colour codes working";
  d.type("x");
  d.settle();

  d.type("/c\r");  // each command leaves its emptied line: this one is line 4
  d.settle();
  EXPECT_EQ(trimmed_row(8), "Enter display color. [0][1][2][3][4][5][6]");
  d.type("2");
  d.settle();
  // The mode is stored as the colour plus one: 2 becomes 3, just as mode 6 gives colour 5. Mode 0
  // is thus free to mean the line editor.
  EXPECT_EQ(board.user.editor_mode, 3);
  EXPECT_EQ(pc->screen().cell(5, 1).attr, 0x0E) << "redrawn in yellow";

  d.type("/clr\r");
  d.settle();
  EXPECT_EQ(trimmed_row(9), "Clear document? [y/N]:");
  d.type("y");
  d.settle();
  EXPECT_EQ(trimmed_row(5), "");
  EXPECT_EQ(cursor_row(), 5);
  d.type("/l\r");
  ASSERT_TRUE(d.expect("Nothing to list..!"));
  // The x takes the notice away and is not typed, so "/s" is alone on its line. It finds a cleared
  // document and ends with nothing saved.
  d.type("x/s\r");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(result->outcome, EditOutcome::kNothing);
}

TEST_F(FullScreenTest, UploadOnlyWhereTheCallerAllowsIt) {
  Dialogue refused = new_message(kMostLines, false);
  refused.type("/u\r");
  refused.settle();
  EXPECT_EQ(trimmed_row(5), "Can not upload a file here!");
  // The x clears the notice, "/a" asks and the y confirms.
  refused.type("x/a\ry");
  ASSERT_TRUE(refused.run_to_end());

  Dialogue allowed = new_message(kMostLines, true);
  allowed.type("some text\r/upload\r");
  allowed.settle();
  EXPECT_EQ(trimmed_row(6), "Upload file here? [y/N]:");
  allowed.type("y");
  ASSERT_TRUE(allowed.run_to_end());
  EXPECT_EQ(result->outcome, EditOutcome::kUpload);
  // -1 cannot be mistaken for a line count, so code() alone tells an upload from a saved document.
  EXPECT_EQ(result->code(), -1);
}

TEST_F(FullScreenTest, TheLimitBarAndTheLastLine) {
  Dialogue d = new_message(10);
  d.settle();
  // Ten lines fill rows 5 to 14, which puts the bar on row 15. Its parts are 27 + 27 + 25 + 1 = 80
  // columns; the words fill columns 28 to 54, so column 30 below is in reverse and column 2 in
  // red.
  EXPECT_EQ(row(15),
            std::string(27, ' ') + "    T E X T   L I M I T    " + std::string(25, ' ') + " ");
  EXPECT_EQ(pc->screen().cell(15, 2).attr, 0x4F) << "white on red";
  EXPECT_EQ(pc->screen().cell(15, 30).attr, 0x70) << "reverse";
  EXPECT_EQ(trimmed_row(16), "");
  d.type(kPgDn + kPgDn);
  d.settle();
  EXPECT_EQ(cursor_row(), 14) << "line 10, the last";
  d.type("last\r");  // ENTER on the last line makes no new line
  d.settle();
  EXPECT_EQ(cursor_row(), 14);
  d.type("/s\r");
  d.settle();
  EXPECT_EQ(trimmed_row(14), "last/s") << "typed on, the last line never ends";
  // "last/s" has six characters, so ten backspaces are more than enough to empty the line. Then
  // "/s" is a command again, and with no text left the code is 0.
  d.type(std::string(10, '\b') + "/s\r");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(result->code(), 0);
}

TEST_F(FullScreenTest, TextThatWouldFallOffTheEndIsKeptAndTheCallerTold) {
  const std::string full(78, 'z');
  const std::vector<std::string> old{"short", full};
  Dialogue d = edit({.title = "t", .label = kLabelMessageEdit, .max_lines = 2, .document = old});
  d.settle();
  d.type("\r");  // a split at the start of line 1 would push line 2 off
  d.settle();
  // The notice is 19 characters in columns 38 to 56 of the date row, inside the blank stretch
  // between the date and the hint.
  EXPECT_EQ(cells(3, 38, 19), "Text limit reached!");
  EXPECT_FALSE(test_pc.speaker().tones().empty()) << "and the bell";
  EXPECT_EQ(trimmed_row(5), "short");
  EXPECT_EQ(trimmed_row(6), full);
  // Unlike the notices on the command row, this one does not swallow the key that removes it: the
  // x is typed too. It lands in front of "short", so the refused ENTER did not move the cursor.
  d.type("x");
  d.settle();
  EXPECT_EQ(cells(3, 38, 19), std::string(19, ' ')) << "the notice goes at the next key";
  EXPECT_EQ(trimmed_row(5), "xshort");
}

TEST_F(FullScreenTest, AFullDocumentStillTakesItsCommandsAndAPasteIntoItCostsLittle) {
  Dialogue d = new_message(2);
  go_remote(d);
  d.settle();
  // Throws away what drawing the screen has sent, so that the count below covers the paste alone.
  d.remote().skip_all();
  std::string paste;
  while (paste.size() < 400)
    paste += "words that will not all fit ";
  caller_types(d, paste);
  d.settle();
  EXPECT_EQ(cells(3, 38, 19), "Text limit reached!");
  // The phrase is 28 characters, so the paste is 420 and the bound 630 bytes. Two rows of 80
  // columns take 160 characters at most, leaving 260 or more refused; sending the 19-character
  // notice for each of those would come to some 4900 bytes.
  EXPECT_LT(d.remote().unread().size(), paste.size() * 3 / 2)
      << "the refused part of the paste sends nothing after the first notice";
  EXPECT_EQ(test_pc.speaker().tones().size(), 1u) << "one bell for the whole run";
  const std::string line2 = trimmed_row(6);

  // With no room left in the text, the command is collected where the notice was. Without that a
  // full document could not be saved by typing "/s".
  caller_types(d, "/s");
  d.settle();
  EXPECT_EQ(cells(3, 38, 19), "/s" + std::string(17, ' ')) << "the command shows as typed";
  EXPECT_EQ(trimmed_row(6), line2);
  caller_types(d, "\r");
  ASSERT_TRUE(d.run_to_end());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->outcome, EditOutcome::kSaved);
  EXPECT_EQ(result->code(), 2);
  EXPECT_EQ(stored(2)[1], line2);
}

TEST_F(FullScreenTest, TheCallersDelFollowsTheirTerminal) {
  for (const auto& [type, saved] :
       {std::pair{"xterm-256color", "ello world!"}, std::pair{"", "ello world!"},
        std::pair{"syncterm", "ello worldX!"}}) {
    board.call.terminal_type = type;
    Dialogue d = new_message();
    // The port stays open from the first round on, so the carrier is raised once; later rounds
    // just attach the new dialogue's remote transcript.
    if (port.is_open()) {
      listen(d);
    } else {
      go_remote(d);
    }
    d.settle();
    // BS, DEL at the end of the line, then Home, the Delete key and End.
    caller_types(d, "Hello worldXY\b\x7f!\x1b[H\x1b[3~\x1b[F\r/s\r");
    ASSERT_TRUE(d.run_to_end());
    // BS removes the Y. As Backspace, DEL then removes the X; as delete-under-cursor it finds
    // nothing at the end of the line and the X stays. Home and the Delete key take the H in either
    // case, giving "ello world!" or "ello worldX!".
    EXPECT_EQ(stored(1)[0], saved) << type;
  }
}

TEST_F(FullScreenTest, TheCallersCursorKeysAndMacros) {
  board.user.macro1 = "Hello\r";
  Dialogue d = new_message();
  go_remote(d);
  d.settle();
  caller_types(d, "\x05");  // CTRL-E plays macro1, CR and all
  d.settle();
  EXPECT_EQ(trimmed_row(5), "Hello");
  EXPECT_EQ(cursor_row(), 6);
  // From the end of "Hello" two steps left reach the second l, in column 4. Overwriting gives
  // "HelXo"; in insert mode it would be "HelXlo".
  caller_types(d, "\x1b[A\x1b[F\x1b[D\x1b[D\x1b[2~X");  // up, end, left twice, overwrite
  d.settle();
  EXPECT_EQ(trimmed_row(5), "HelXo");
  EXPECT_EQ(cells(24, 3, 5), "[OVR]");
  // The digits and letters inside these sequences must not leak into the text, so the row is
  // compared again.
  caller_types(d, "\x1b[15~\x1bOP\x1b[1;5D");  // F5, F1 and CTRL-left type nothing
  d.settle();
  EXPECT_EQ(trimmed_row(5), "HelXo");
}

TEST_F(FullScreenTest, AKeyInTheMiddleOfALineSendsTheRestOfTheLineOnly) {
  Dialogue d = new_message();
  go_remote(d);
  // Typed at the local console, yet the caller is sent the same changes, which is what the remote
  // transcript shows.
  d.type("hello world");
  d.settle();
  d.remote().skip_all();
  d.type("!");
  d.settle();
  EXPECT_EQ(d.remote().unread(), "!") << "at the end of the line: the character alone";
  d.remote().skip_all();
  d.type(kHome + "X");
  d.settle();
  // Inserting the X shifts all 12 characters, so they are sent again and leave the cursor at the
  // end. Return and a second X bring it to column 2 in two bytes, where the shortest cursor
  // sequence takes three.
  EXPECT_EQ(d.remote().unread(), "\rXhello world!\rX")
      << "back to the start by carriage return, a cell written again to stand after it";
  d.remote().skip_all();
  d.type(kDown);
  d.settle();
  EXPECT_EQ(d.remote().unread(), "\n") << "a line feed moves down a row";
}

TEST_F(FullScreenTest, CarrierLossAndTimeOutSaveNothing) {
  const std::vector<std::string> old{"the old text"};
  {
    Dialogue d = edit({.title = "t", .label = kLabelMessageEdit, .document = old});
    go_remote(d);
    // No ENTER follows "/s", so the save has not been asked for when the carrier drops.
    d.type("new words\r/s");
    d.settle();
    line.set_carrier(false);
    d.changed();
    ASSERT_TRUE(d.run_to_end());
    EXPECT_EQ(result->outcome, EditOutcome::kNothing);
    EXPECT_EQ(board.call.end_reason(), board::CallEnd::kCarrierLost);
  }
  // The rounds share one board.call, so the end of the last call has to be cleared before the next
  // dialogue. Resetting the remote speed makes the rounds that follow local ones.
  board.call.carry_on();
  board.call.remote_speed.reset();
  {
    Dialogue d = new_message();
    d.type("half a thought");
    d.settle();
    d.advance(181);
    ASSERT_TRUE(d.run_to_end());
    EXPECT_EQ(result->outcome, EditOutcome::kNothing);
    EXPECT_EQ(board.call.end_reason(), board::CallEnd::kInactivity);
    EXPECT_TRUE(test_pc.screen_contains("I guess you are not around...."));
  }
  board.call.carry_on();
  {
    Dialogue d = new_message();
    // F10 ends the call in the middle of a line, and the text typed before it is dropped as in the
    // other two rounds.
    d.type("the sysop throws me off" + kF10);
    ASSERT_TRUE(d.run_to_end());
    EXPECT_EQ(result->outcome, EditOutcome::kNothing);
    EXPECT_EQ(board.call.end_reason(), board::CallEnd::kKickedOff);
  }
}

}  // namespace
}  // namespace tw::editor
