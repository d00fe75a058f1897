// Whole exchanges with the terminal layer, the board running in lock step with the test.
#include "support/dialogue.h"

#include "platform/console/keyboard.h"
#include "terminal/input_keys.h"
#include "terminal/input_line.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal_fixture.h"

namespace tw::terminal {
namespace {

using testing::Dialogue;

using DialogueTest = TerminalTest;

// The steps add up to 179 seconds: 89 is just short of the bell at 90, two more pass it, and 88
// more stop one second before the call ends at 180. The expect that follows has three seconds to
// cross that limit, so a timeout that comes early or late fails here.
TEST_F(DialogueTest, InactivityBellsThenEndsTheCall) {
  std::string result;
  Dialogue d(test_pc, [&](platform::Pc&) {
    print_text(board, "Command: ");
    result = get_key(board, KeyMode::kHot);
  });
  ASSERT_TRUE(d.expect("Command: "));
  d.advance(89);
  EXPECT_TRUE(speaker().tones().empty());
  d.advance(2);
  EXPECT_EQ(speaker().tones(), (std::vector<platform::Tone>{{2000, 1}}));
  d.advance(88);
  EXPECT_FALSE(d.finished());
  EXPECT_TRUE(d.expect("I guess you are not around....", 3));
  ASSERT_TRUE(d.run_to_end(1));
  EXPECT_EQ(result, kAbort);
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kInactivity);
}

// The three backspaces cut "tpyo" back to "t", "ypo " makes it "typo ", and CTRL-E starts macro1.
// The CR inside the macro ends the first get_line, and "World" is typed into the second, which
// then needs the caller's own "!" and Enter.
TEST_F(DialogueTest, TheCallerEditsALineAndPlaysAMacroAcrossLines) {
  go_remote();
  board.user.macro1 = "Hello\rWorld";
  std::vector<std::string> lines;
  Dialogue d(test_pc, [&](platform::Pc&) {
    for (int i = 0; i < 2; ++i)
      lines.push_back(get_line(
          board,
          {.max_length = 79, .keep_case = true, .line_break = true, .echo = Echo::kWordWrap}));
  });
  listen(d);
  d.settle();
  line.queue("tpyo\b\b\bypo \x05");
  d.settle();
  ASSERT_TRUE(d.expect_remote("tpyo\b \b\b \b\b \bypo Hello\r\nWorld", 1));
  EXPECT_FALSE(d.finished()) << "the macro's end should wait for the keyboard";
  line.queue("!\r");
  d.settle();
  ASSERT_TRUE(d.expect_remote("!\r\n", 1));
  ASSERT_TRUE(d.run_to_end(1));
  EXPECT_EQ(lines, (std::vector<std::string>{"typo Hello", "World!"}));
  EXPECT_EQ(cells(1, 1, 11), "typo Hello ");
  EXPECT_EQ(cells(2, 1, 7), "World! ");
}

TEST_F(DialogueTest, MorePromptAnsweredFromBothSides) {
  go_remote();
  board.user.page_length = 10;
  int16_t counter = 0;
  // The counter lives outside the loop because paged_line carries its state in it from one line to
  // the next. An abort leaves it at -1, which also ends the loop.
  Dialogue d(test_pc, [&](platform::Pc&) {
    for (int i = 1; i <= 100 && counter >= 0; ++i)
      paged_line(board, "Line " + std::to_string(i), kMayAbort, false, counter);
  });
  listen(d);
  const std::string prompt = "\x1b[0m:\x1b[0;7m More, [Q]/Abort \x1b[0m:";
  // The prompt shows 19 characters once its colour sequences are left out, so the cursor goes back
  // 19 columns before the row is cleared.
  const std::string removal = "\x1b[19D\x1b[K";
  ASSERT_TRUE(d.expect_remote("Line 10\r\n" + prompt, 5));
  line.queue("x");  // the caller: a full page more
  d.settle();
  ASSERT_TRUE(d.expect_remote(removal + "Line 11\r\n", 5));
  ASSERT_TRUE(d.expect_remote("Line 20\r\n" + prompt, 5));
  d.type(">");  // the sysop: one line more
  ASSERT_TRUE(d.expect_remote(removal + "Line 21\r\n" + prompt, 5));
  line.queue("q");
  d.settle();
  ASSERT_TRUE(d.expect_remote(removal + "\x1b[0;31;1mAborted!\x1b[0m\r\n", 5));
  ASSERT_TRUE(d.run_to_end(5));
  EXPECT_EQ(counter, -1);
  EXPECT_EQ(d.remote().all().find("Line 22"), std::string::npos);
  EXPECT_TRUE(d.expect("Line 21\n", 0));
}

}  // namespace
}  // namespace tw::terminal
