#include "terminal/input_line.h"

#include "platform/console/keyboard.h"
#include "terminal/input_keys.h"
#include "terminal_fixture.h"

namespace tw::terminal {
namespace {

class InputLineTest : public TerminalTest {
 protected:
  std::string line(int max_length, bool keep_case, Echo echo, std::string_view keys,
                   std::string_view initial = "") {
    pc->keyboard().clear();
    type(keys);
    return get_line(
        board,
        {.max_length = max_length, .keep_case = keep_case, .echo = echo, .initial_text = initial});
  }
};

TEST_F(InputLineTest, EditingTable) {
  struct Case {
    int max_length;
    bool keep_case;
    Echo echo;
    std::string keys;
    std::string initial;
    std::string result;
    std::string shown;  // row 1 from column 1
  };
  const Case cases[] = {
      {30, false, Echo::kPlain, "Hello there\r", "", "HELLO THERE", "Hello there"},
      {30, true, Echo::kPlain, "Hello\r", "", "Hello", "Hello"},
      {30, true, Echo::kPlain, "  two  \r", "", "two", "  two"},    // narrow: blanks trimmed
      {79, true, Echo::kPlain, "  two  \r", "", "  two", "  two"},  // editor width keeps leading
      {10, true, Echo::kPassword, "Secret\r", "", "Secret", "xxxxxx"},
      {5, true, Echo::kPlain, "abcdefg\r", "", "abcde", "abcde"},  // full: further keys ignored
      {30, true, Echo::kPlain, "abx\bc\r", "", "abc", "abc"},
      {30, true, Echo::kPlain, "\b\babc\r", "", "abc",
       "abc"},  // narrow: nothing to erase, no abort
      {30, true, Echo::kPlain,
       "abc\x18"
       "de\r",
       "", "de", "de"},
      {30, true, Echo::kPlain, "one two\x17\r", "", "one", "one"},
      {30, true, Echo::kPlain, "one two \x17\r", "", "one two", "one two"},
      {30, true, Echo::kPlain, "a\x01\x02\x1b\tb\r", "", "ab", "ab"},  // narrow: controls ignored
      {79, true, Echo::kPlain, "a\tb\r", "", "a        b", "a        b"},
      {30, true, Echo::kPlain, "\b!\r", "abc", "ab!", "ab!"},
  };
  for (const Case& c : cases) {
    screen().clear_all(0x07);
    screen().locate(1, 1);
    EXPECT_EQ(line(c.max_length, c.keep_case, c.echo, c.keys, c.initial), c.result) << c.keys;
    EXPECT_EQ(cells(1, 1, 12), (c.shown + std::string(12, ' ')).substr(0, 12)) << c.keys;
  }
}

TEST_F(InputLineTest, BackspaceAtTheStartOfAnEditorLineGoesBack) {
  EXPECT_EQ(line(79, true, Echo::kWordWrap, "\b"), kAbort);
  // ... but not inside the sysop's hold menu (the line chat).
  board.call.hot_key_menu = board::HotKeyMenu::kOpen;
  EXPECT_EQ(line(79, true, Echo::kWordWrap, "\bok\r"), "ok");
}

TEST_F(InputLineTest, ColourCodesInAnEditorLine) {
  // ESC and a digit insert a colour code; the line gets the normal colour appended.
  EXPECT_EQ(line(79, true, Echo::kPlain,
                 "a\x1b"
                 "4bc\r"),
            "a\x03"
            "4bc\x03"
            "0");
  EXPECT_EQ(cells(1, 1, 4), "abc ");
  EXPECT_EQ(attr(1, 2), 0x0C);
  EXPECT_EQ(screen().attribute(), 0x07);

  // Backspace over a code resets the colour and gives the two columns back: the line again
  // holds 79 visible characters.
  screen().locate(2, 1);
  const std::string long_text(85, 'z');
  EXPECT_EQ(line(79, true, Echo::kPlain,
                 "\x10"
                 "5\b" +
                     long_text + "\r"),
            std::string(79, 'z'));
  // A code allows two more bytes in the buffer: 79 visible characters and the code.
  EXPECT_EQ(line(79, true, Echo::kPlain,
                 "\x10"
                 "5" +
                     long_text + "\r"),
            "\x03"
            "5" +
                std::string(79, 'z') +
                "\x03"
                "0");

  // Without ANSI, or in a narrow input, ESC does nothing.
  board.user.ansi = 0;
  EXPECT_EQ(line(79, true, Echo::kPlain,
                 "a\x1b"
                 "4\r"),
            "a4");
  board.user.ansi = 1;
  EXPECT_EQ(line(30, true, Echo::kPlain,
                 "a\x1b"
                 "4\r"),
            "a4");
}

TEST_F(InputLineTest, CtrlCCentresAnEditorLine) {
  // 39 less half the visible length (5 / 2 = 2) blanks go in front.
  EXPECT_EQ(line(79, true, Echo::kPlain, "  title\x03\r"), std::string(37, ' ') + "title");
  EXPECT_EQ(cells(1, 1, 42), std::string(37, ' ') + "title");
}

TEST_F(InputLineTest, WordWrapCarriesThePartialWordToTheNextLine) {
  const std::string first = "alpha beta gamma delta epsilon";  // 30 characters
  ASSERT_EQ(first.size(), 30u);
  EXPECT_EQ(line(30, true, Echo::kWordWrap, first + "s"), "alpha beta gamma delta");
  EXPECT_EQ(cells(1, 1, 31), "alpha beta gamma delta         ");
  EXPECT_EQ(board.terminal.wrap_carry, "epsilons");

  screen().locate(2, 1);
  EXPECT_EQ(line(30, true, Echo::kWordWrap, " more\r"), "epsilons more");
  EXPECT_EQ(cells(2, 1, 14), "epsilons more ");

  // Without a space beyond column 20 only the new key moves on.
  const std::string word(30, 'w');
  EXPECT_EQ(line(30, true, Echo::kWordWrap, word + "v"), word);
  EXPECT_EQ(board.terminal.wrap_carry, "v");
  EXPECT_EQ(line(30, true, Echo::kWordWrap, "\r"), "v");

  // Without word wrap a full line stays as it is.
  EXPECT_EQ(line(30, true, Echo::kPlain, first + "s\r"), first);
  EXPECT_EQ(board.terminal.wrap_carry, "");
}

TEST_F(InputLineTest, MacrosPlayInEditorLinesAcrossLineEnds) {
  board.user.macro1 = "first\rsecond";
  board.user.macro2 = "Hi";
  EXPECT_EQ(line(79, true, Echo::kWordWrap, "> \x05"), "> first");
  // The macro goes on into the next line without a key, then waits for the keyboard.
  EXPECT_EQ(line(79, true, Echo::kWordWrap, "!\r"), "second!");
  EXPECT_EQ(board.terminal.macro_index, 0);

  // A narrow input plays a single-line macro only when it keeps case ...
  EXPECT_EQ(line(30, true, Echo::kPlain, "\x12 there\r"), "Hi there");
  EXPECT_EQ(line(30, true, Echo::kPlain, "\x05x\r"), "x");   // macro1 has a CR
  EXPECT_EQ(line(30, false, Echo::kPlain, "\x12x\r"), "X");  // a name prompt ignores CTRL-R
  // ... and stops a macro left playing by an editor line.
  EXPECT_EQ(line(79, true, Echo::kWordWrap, "\x05"), "first");
  EXPECT_EQ(line(30, true, Echo::kPlain, "y\r"), "y");
  EXPECT_EQ(board.terminal.macro_index, 0);
}

TEST_F(InputLineTest, AMacroCanChooseAColour) {
  board.user.macro1 = std::string("\x1b") + "2gold";
  EXPECT_EQ(line(79, true, Echo::kWordWrap, "\x05\r"),
            "\x03"
            "2gold\x03"
            "0");
  EXPECT_EQ(screen().cell(1, 1), (platform::Cell{'g', 0x0E}));
}

TEST_F(InputLineTest, LineBreakAndUpperCaseAfterTheLine) {
  type("abc\r");
  EXPECT_EQ(get_line(board, {.max_length = 30, .line_break = true}), "ABC");
  EXPECT_EQ(screen().cursor_row(), 2);
  EXPECT_EQ(screen().cursor_column(), 1);
}

}  // namespace
}  // namespace tw::terminal
