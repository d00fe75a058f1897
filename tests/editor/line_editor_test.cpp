// The line editor in whole dialogues.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor_fixture.h"

namespace tw::editor {
namespace {

using testing::Dialogue;

// Runs the editor's tests without ANSI and in mode 0, which selects the line editor. The base
// constructor runs first and sets mode 6, so these settings have to come after it.
class LineEditorTest : public EditorTest {
 protected:
  LineEditorTest() {
    board.user.ansi = 0;
    board.user.editor_mode = 0;
  }
  // Types a line and lets the editor take it.
  static void enter_line(Dialogue& d, std::string_view text) {
    // The ENTER is added here, so prompts that take a single key, such as [y/N], are answered with
    // type() instead; an extra ENTER would go on to whatever reads next.
    d.type(std::string(text) + "\r");
    d.settle();
  }
};

TEST_F(LineEditorTest, TypedLinesAreSaved) {
  // The fixture sets this to 1, which is why the other tests do not see the new-user line.
  board.user.mail_sent = 0;  // a new user's first letter
  Dialogue d = new_message();
  ASSERT_TRUE(d.expect(" Type in your new-user letter now! "));
  ASSERT_TRUE(d.expect("Enter document now, Max = 45 Lines - 79 Columns"));
  ASSERT_TRUE(d.expect("Enter \"/S\" to save,  \"/?\" to list more commands"));
  enter_line(d, "Dear sysop,");
  enter_line(d, "");
  // A slash at the start does not make a command. This line matches none and is too long for one,
  // so it is kept as text.
  enter_line(d, "/This is text longer than a command");
  enter_line(d, "/s");
  ASSERT_TRUE(d.expect("Saving .. "));
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(result->outcome, EditOutcome::kSaved);
  EXPECT_EQ(stored(3),
            (std::vector<std::string>{"Dear sysop,", "", "/This is text longer than a command"}));
}

TEST_F(LineEditorTest, ALongLineWrapsItsLastWordOntoTheNextLine) {
  Dialogue d = new_message();
  d.type(std::string(70, 'a') + " wrapped words\r/S\r");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(result->code(), 2);
  EXPECT_EQ(stored(2), (std::vector<std::string>{std::string(70, 'a') + " wrapped", "words"}));
}

TEST_F(LineEditorTest, AFullDocumentWarnsThenSavesItself) {
  Dialogue d = new_message();
  for (int n = 1; n <= 41; ++n)
    d.type("line " + std::to_string(n) + "\r");
  ASSERT_TRUE(d.expect("line 41"));
  d.settle();
  EXPECT_TRUE(d.local().consume("Only four lines left!"));
  for (int n = 42; n <= 45; ++n)
    d.type("line " + std::to_string(n) + "\r");
  ASSERT_TRUE(d.expect("Done..Saving file.."));
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(result->code(), 45);
  EXPECT_EQ(stored(45)[44], "line 45");
}

TEST_F(LineEditorTest, WhatAPasteHoldsPastTheLastLineIsDropped) {
  Dialogue d = new_message();
  go_remote(d);
  std::string paste;
  for (int n = 1; n <= 50; ++n)
    paste += "line " + std::to_string(n) + "\r";
  caller_types(d, paste + "O\rY\r");  // would log the caller off at the menu
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(result->code(), 45);
  EXPECT_EQ(stored(45)[44], "line 45");
  // Unread bytes could wait in two places, on the simulated line and in the port's receive buffer,
  // so both must be empty.
  EXPECT_EQ(line.queued(), 0u);
  EXPECT_EQ(board.port.PortRxCount(), 0) << "nothing of it is left for the menu";
}

TEST_F(LineEditorTest, BackspaceAtTheStartOfALineGoesBackOne) {
  Dialogue d = new_message();
  d.type("\b");
  ASSERT_TRUE(d.expect("File is empty!"));
  enter_line(d, "one");
  enter_line(d, "two");
  d.type("\b");
  ASSERT_TRUE(d.expect("->  Last line!  (#2)"));
  // The three backspaces rub out the offered "two"; without them the line would become "twoTWO".
  d.type("\b\b\bTWO\r");  // the old text is offered for editing
  enter_line(d, "three");
  enter_line(d, "/s");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(stored(3), (std::vector<std::string>{"one", "TWO", "three"}));
}

TEST_F(LineEditorTest, EditReplaceAndList) {
  Dialogue d = new_message();
  enter_line(d, "first");
  enter_line(d, "second");
  enter_line(d, "/E3");
  ASSERT_TRUE(d.expect(" ->  Out of range! ")) << "line 3 is not typed yet";
  enter_line(d, "/E1");
  ASSERT_TRUE(d.expect(" ->  Edit line #1  Type [^X] to erase."));
  // CTRL-X erases the old text before the new is typed. The literal is split because F is a hex
  // digit and would be taken into the escape.
  enter_line(d,
             "\x18"
             "FIRST");
  enter_line(d, "/R");
  ASSERT_TRUE(d.expect(" ^ Replace above line..!"));
  enter_line(d, "SECOND");
  enter_line(d, "/L#");
  ASSERT_TRUE(d.expect("Your file reads: (2 lines)"));
  ASSERT_TRUE(d.expect("01>FIRST"));
  ASSERT_TRUE(d.expect("02>SECOND"));
  enter_line(d, "/Z");  // no such command: nothing happens
  enter_line(d, "/S");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(stored(3), (std::vector<std::string>{"FIRST", "SECOND", ""}));
}

TEST_F(LineEditorTest, Quoting) {
  Dialogue empty = new_message();
  enter_line(empty, "/Q2");
  ASSERT_TRUE(empty.expect(" ->  Quote buffer empty! "));
  enter_line(empty, "/a");
  empty.type("y");
  ASSERT_TRUE(empty.run_to_end());

  const std::vector<std::string> quotes{"You wrote this",
                                        "and \x03"
                                        "2this"};
  Dialogue d = edit({.title = "t", .label = kLabelMessage, .max_lines = 4, .quotes = quotes});
  // A number past the end of the buffer is refused here, where the full-screen editor lists the
  // buffer instead.
  enter_line(d, "/Q3");
  ASSERT_TRUE(d.expect(" ->  Out of range! "));
  enter_line(d, "/Q2");
  enter_line(d, "/Q");
  ASSERT_TRUE(d.expect("1:You wrote this"));
  // The list shows the quote without its colour code, but the code is still in the saved line
  // below.
  ASSERT_TRUE(d.expect("2:and this"));
  enter_line(d, "/QE");  // on line 2 of 4 the two quote lines would leave no line free
  ASSERT_TRUE(d.expect(" ->  Not enough room! "));
  enter_line(d, "/S");
  ASSERT_TRUE(d.run_to_end());
  // The mark is stored in colour 5 and the text after it starts in colour 0; the quote's own code
  // 2 then takes over at "this". The full-screen editor puts a plain "> " there.
  EXPECT_EQ(stored(1), (std::vector<std::string>{"\x03"
                                                 "5>\x03"
                                                 "0 and \x03"
                                                 "2this"}));

  Dialogue whole = edit({.title = "t", .label = kLabelMessage, .quotes = quotes});
  enter_line(whole, "/QE");
  ASSERT_TRUE(whole.expect(" ->  Entire file quoted.  2 lines added! "));
  enter_line(whole, "/S");
  ASSERT_TRUE(whole.run_to_end());
  EXPECT_EQ(result->code(), 2);
  EXPECT_EQ(stored(1)[0],
            "\x03"
            "5>\x03"
            "0 You wrote this");
}

TEST_F(LineEditorTest, AbortClearAndSaveOfNothing) {
  Dialogue d = new_message();
  // Saving an empty document ends the editor at once, with no question asked.
  enter_line(d, "/S");
  ASSERT_TRUE(d.expect(" ->  Document aborted! "));
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(result->outcome, EditOutcome::kNothing);

  Dialogue clear = new_message();
  enter_line(clear, "gone soon");
  enter_line(clear, "/CLR");
  ASSERT_TRUE(clear.expect("Clear this file? [y/N]: "));
  clear.type("y");
  ASSERT_TRUE(clear.expect("Document has been cleared!"));
  ASSERT_TRUE(clear.expect("Re-enter document now, Max = 45 Lines - 79 columns"));
  enter_line(clear, "kept");
  enter_line(clear, "/A");
  ASSERT_TRUE(clear.expect("Abort this document? [y/N]: "));
  // ENTER takes the capital letter of [y/N], so the abort is refused and the text survives.
  clear.type("\r");  // no: go on
  enter_line(clear, "/S");
  ASSERT_TRUE(clear.run_to_end());
  EXPECT_EQ(stored(2), (std::vector<std::string>{"kept", ""}));

  Dialogue abort = new_message();
  enter_line(abort, "typed");
  // The full word does the same as "/A", question included.
  enter_line(abort, "/ABORT");
  abort.type("y");
  ASSERT_TRUE(abort.expect("Document aborted..!"));
  ASSERT_TRUE(abort.run_to_end());
  EXPECT_EQ(result->outcome, EditOutcome::kNothing);
}

TEST_F(LineEditorTest, UploadAndHelp) {
  Dialogue refused = new_message(kMostLines, false);
  enter_line(refused, "/U");
  ASSERT_TRUE(refused.expect(" ->  Can not upload here! "));
  enter_line(refused, "/?");
  ASSERT_TRUE(refused.expect("Line editor help"));
  enter_line(refused, "/A");
  refused.type("y");
  ASSERT_TRUE(refused.run_to_end());

  Dialogue d = new_message(kMostLines, true);
  enter_line(d, "one");
  enter_line(d, "two");
  enter_line(d, "three");
  enter_line(d, "/H");
  ASSERT_TRUE(d.expect("Line editor help"));
  // After the help has pushed the text away, the typist gets the last two lines back to see where
  // they were.
  ASSERT_TRUE(d.expect("two\nthree\n")) << "the last two lines typed";
  enter_line(d, "/UPLOAD");
  // The warning comes before the question because saying yes gives up the three lines typed.
  ASSERT_TRUE(d.expect("Uploading a file here will erase the document you have"));
  ASSERT_TRUE(d.expect("Upload a file here? [y/N]: "));
  d.type("y");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(result->outcome, EditOutcome::kUpload);
}

TEST_F(LineEditorTest, CarrierLossDropsWhatWasTyped) {
  Dialogue d = new_message();
  go_remote(d);
  // This line was already taken by the editor, not just half typed, and still the outcome is
  // kNothing: no part of a document is saved when the carrier goes.
  caller_types(d, "a line\r");
  d.settle();
  line.set_carrier(false);
  d.changed();
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(result->outcome, EditOutcome::kNothing);
}

}  // namespace
}  // namespace tw::editor
