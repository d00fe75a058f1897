/*
 * Feeds byte strings to an AnsiConsole and checks what they leave on a 25-row Screen: characters,
 * cursor and colour attributes. The console interprets the escape sequences and draws on the
 * screen it was given, and the tests read the result back from that screen. Cursor and current
 * colour are shared with the screen, so calls made directly on it affect the next write. An
 * unfinished sequence is kept by the console and goes on in the next write. Table tests therefore
 * reset the screen state they check before each case.
 */
#include "platform/console/ansi_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tw::platform {
namespace {

class AnsiConsoleTest : public ::testing::Test {
 protected:
  void write(std::string_view bytes) { cons.write(bytes); }
  // A row without its trailing blanks.
  [[nodiscard]] std::string row(int r) const {
    std::string text = screen.row_text(r);
    // On a row of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole text
    // is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  // Rows count from 1. Those past the end of the list are not looked at, so an empty list checks
  // none.
  void check(const std::vector<std::string>& rows) const {
    for (size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(row(static_cast<int>(i) + 1), rows[i]) << "row " << i + 1;
  }
  void expect_cursor(int r, int c) const {
    EXPECT_EQ(screen.cursor_row(), r);
    EXPECT_EQ(screen.cursor_column(), c);
  }

  // Has to be declared before cons, which is built on it: members are constructed in this order
  // and destroyed in reverse.
  Screen screen{25};
  AnsiConsole cons{screen};
};

struct TextCase {
  const char* name;
  std::string input;
  std::vector<std::string> rows;
  int cursor_row;
  int cursor_column;
};

TEST_F(AnsiConsoleTest, TextAndCursorMovement) {
  // In the tab case b lands in column 9 and c in 17, leaving the cursor in 18. From 10;10 the
  // moves by 2 up, 3 down, 4 right and 5 left end at row 11, column 9. Literals are split after
  // the escape where a hex digit follows, since it would otherwise be read as part of the escape's
  // number.
  const TextCase cases[] = {
      // A line feed goes down and keeps the column; only CR returns to column 1.
      {"line feed keeps the column", "Hello\n\x1b[1AWorld", {"HelloWorld"}, 1, 11},
      {"carriage return", "abc\rX", {"Xbc"}, 1, 2},
      {"backspace stops at column 1", "ab\bX\b\b\b\bY", {"YX"}, 1, 2},
      {"tab to the next multiple of 8", "a\tb\tc", {"a       b       c"}, 1, 18},
      {"cup", "\x1b[3;5HX", {"", "", "    X"}, 3, 6},
      {"cup defaults and zeros", "\x1b[2;2H\x1b[HA\x1b[0;0HB", {"B"}, 1, 2},
      {"hvp", "\x1b[2;3fX", {"", "  X"}, 2, 4},
      {"cup clamps to the screen", "\x1b[99;99H", {}, 25, 80},
      {"cuu cud cuf cub", "\x1b[10;10H\x1b[2A\x1b[3B\x1b[4C\x1b[5D", {}, 11, 9},
      {"moves default to 1", "\x1b[5;5H\x1b[A\x1b[C", {}, 4, 6},
      {"moves stop at the edges", "\x1b[5;5H\x1b[99A\x1b[99D", {}, 1, 1},
      {"moves stop at the far edges", "\x1b[99B\x1b[99C", {}, 25, 80},
      {"csi s and u", "\x1b[5;7H\x1b[s\x1b[1;1HX\x1b[uY", {"X", "", "", "", "      Y"}, 5, 8},
      {"esc 7 and esc 8",
       "\x1b[2;3H\x1b"
       "7\x1b[HX\x1b"
       "8Y",
       {"X", "  Y"},
       2,
       4},
      {"text wraps at column 80", "\x1b[1;79HABC", {std::string(78, ' ') + "AB", "C"}, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen.clear_all(0x07);
    screen.locate(1, 1);
    write(c.input);
    check(c.rows);
    expect_cursor(c.cursor_row, c.cursor_column);
  }
}

TEST_F(AnsiConsoleTest, EraseInDisplayAndLine) {
  // The cursor's own cell is erased in both directions: from column 3, mode 0 leaves two letters
  // and mode 1 blanks three.
  const TextCase cases[] = {
      {"ed 0 from the cursor", "\x1b[2;3H\x1b[J", {"aaaaaaaaaa", "bb", ""}, 2, 3},
      {"ed 1 up to the cursor", "\x1b[2;3H\x1b[1J", {"", "   bbbbbbb", "cccccccccc"}, 2, 3},
      {"ed 2 clears all and homes", "\x1b[2;3H\x1b[2J", {"", "", ""}, 1, 1},
      {"el 0 from the cursor", "\x1b[2;3H\x1b[K", {"aaaaaaaaaa", "bb", "cccccccccc"}, 2, 3},
      {"el 1 up to the cursor", "\x1b[2;3H\x1b[1K", {"aaaaaaaaaa", "   bbbbbbb"}, 2, 3},
      {"el 2 the whole line", "\x1b[2;3H\x1b[2K", {"aaaaaaaaaa", "", "cccccccccc"}, 2, 3},
      {"unknown modes do nothing", "\x1b[2;3H\x1b[3J\x1b[3K", {"aaaaaaaaaa", "bbbbbbbbbb"}, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen.clear_all(0x07);
    screen.locate(1, 1);
    write("aaaaaaaaaa\r\nbbbbbbbbbb\r\ncccccccccc");
    write(c.input);
    check(c.rows);
    expect_cursor(c.cursor_row, c.cursor_column);
  }
}

TEST_F(AnsiConsoleTest, ErasingUsesTheCurrentColour) {
  // ANSI 44 is PC background 1 and the foreground stays 7, hence 0x17; 41 is PC colour 4, hence
  // 0x47.
  write("\x1b[44m\x1b[2J");
  EXPECT_EQ(screen.cell(25, 80), (Cell{' ', 0x17}));
  write("\x1b[5;1H\x1b[41m\x1b[K");
  EXPECT_EQ(screen.cell(5, 80), (Cell{' ', 0x47}));
  EXPECT_EQ(screen.cell(6, 1), (Cell{' ', 0x17}));
}

TEST_F(AnsiConsoleTest, SgrSetsThePcAttribute) {
  // The attribute has blink in bit 7, background in bits 4 to 6, bright in bit 3 and foreground
  // below. For 1;5;33;44 the foreground is 6 + 8 = E, and background 1 with blink is 9: 0x9E. The
  // numbers that follow 38 and 48 are arguments; taken as renditions, 1, 5 and 7 would set bold,
  // blink and reverse.
  const std::pair<std::string, uint8_t> cases[] = {
      {"\x1b[0m", 0x07},
      {"\x1b[m", 0x07},
      {"\x1b[31m", 0x04},  // ANSI red is PC colour 4
      {"\x1b[32m", 0x02},
      {"\x1b[33m", 0x06},
      {"\x1b[34m", 0x01},
      {"\x1b[35m", 0x05},
      {"\x1b[36m", 0x03},
      {"\x1b[30;47m", 0x70},
      {"\x1b[1;31m", 0x0C},  // bold is the bright foreground
      {"\x1b[1;5;33;44m", 0x9E},
      {"\x1b[7m", 0x70},
      {"\x1b[1;7m", 0x78},  // the bright bit stays with the (now black) foreground
      {"\x1b[34;43;7m", 0x16},
      {"\x1b[8m", 0x00},  // concealed: foreground as the background
      {"\x1b[1;31;42;8m", 0x22},
      {"\x1b[1;31m\x1b[22m", 0x04},
      {"\x1b[5m\x1b[25m", 0x07},
      {"\x1b[7m\x1b[27m", 0x07},
      {"\x1b[32;45m\x1b[39m", 0x57},
      {"\x1b[32;45m\x1b[49m", 0x02},
      {"\x1b[1;32;44m\x1b[0;35m", 0x05},
      {"\x1b[3;4;90;100m", 0x07},         // unknown renditions change nothing
      {"\x1b[38;5;1;48;2;1;5;7m", 0x07},  // so do extended colours, arguments and all
      {"\x1b[38;5;9;31m", 0x04},
  };
  for (const auto& [input, attr] : cases) {
    // The screen's attribute is set and SGR 0 is sent as well, so that no reverse or concealed
    // state carries over from the case before.
    screen.set_attribute(0x07);
    write("\x1b[0m");
    write(input);
    EXPECT_EQ(screen.attribute(), attr) << testing::PrintToString(input);
  }
}

TEST_F(AnsiConsoleTest, TextIsDrawnInTheCurrentColourWhichThePcShares) {
  write("\x1b[1;32mA\x1b[0mB");
  EXPECT_EQ(screen.cell(1, 1), (Cell{'A', 0x0A}));
  EXPECT_EQ(screen.cell(1, 2), (Cell{'B', 0x07}));
  // A colour set by the program is the one the next SGR changes.
  screen.color(14, 1);
  write("C\x1b[31mD");
  EXPECT_EQ(screen.cell(1, 3), (Cell{'C', 0x1E}));
  EXPECT_EQ(screen.cell(1, 4), (Cell{'D', 0x1C}));
}

TEST_F(AnsiConsoleTest, ScrollsTheWholeScreenNotTheTextWindow) {
  // The text window leaves out row 1, yet the line feed on row 25 moves that row too: status is
  // pushed off and second comes up from row 2.
  screen.view_print(5, 20);
  screen.locate(1, 1);
  screen.print("status");
  write("\x1b[2;1Hsecond\x1b[25;4Hlast\n");
  EXPECT_EQ(row(1), "second");
  EXPECT_EQ(row(24), "   last");
  EXPECT_EQ(row(25), "");
  expect_cursor(25, 8);
  // Writing the last cell of the screen scrolls too.
  write("\x1b[25;80HZ");
  EXPECT_EQ(screen.cell(24, 80).ch, 'Z');
  expect_cursor(25, 1);
}

TEST_F(AnsiConsoleTest, IgnoresWhatItDoesNotKnowAndKeyboardRemapping) {
  // Only what follows the sequence may show, and the colour must not change. A p inside quotes
  // does not end a remapping.
  const std::pair<std::string, std::string> cases[] = {
      {"\x1b[65;66pA", "A"},
      {"\x1b[0;68;\"DIR\";13pA", "A"},
      {"\x1b[\"unterminated;p\"pA", "A"},
      {"\x1b[6nA", "A"},
      {"\x1b[?7lA\x1b[?7h", "A"},
      {"\x1b[=7hA\x1b[?25l", "A"},
      {"\x1b[2SA", "A"},
      {"\x1b[1 qA", "A"},
      {"\x1b[38:5:1mA", "A"},
      {"\x1b(BA", "A"},
      {"\x1b"
       "cA",
       "A"},
      {"\x1b\x1b[1;1HA", "A"},
      {"\x1b[1\x18"
       "A",
       "A"},                  // CAN cancels a sequence
      {"\x1b[\xC4", "\xC4"},  // a byte of the upper half ends the sequence and is drawn
  };
  for (const auto& [input, shown] : cases) {
    screen.clear_all(0x07);
    screen.locate(1, 1);
    write(input);
    EXPECT_EQ(row(1), shown) << testing::PrintToString(input);
    EXPECT_EQ(screen.attribute(), 0x07) << testing::PrintToString(input);
  }
}

TEST_F(AnsiConsoleTest, HugeParametersStayOnTheScreenAndInBoundedMemory) {
  write("\x1b[" + std::string(10000, '9') + ";" + std::string(10000, '9') + "H");
  expect_cursor(25, 80);
  write("\x1b[" + std::string(5000, ';') + "1m");  // too many parameters: the last is lost
  EXPECT_EQ(screen.attribute(), 0x07);
  // The 100 quotes close in pairs, so no string is open when the next escape arrives.
  write("\x1b[" + std::string(100, '"') + "\x1b[1;1HOK");
  EXPECT_EQ(row(1), "OK");
  // A quoted string that never ends stops being one after a bound, and text shows again.
  write("\x1b[1;1H\x1b[\"" + std::string(300, 'x'));
  EXPECT_EQ(row(1).substr(0, 3), "xxx");
}

TEST_F(AnsiConsoleTest, SequencesMaySpanWrites) {
  // Here each byte is a write of its own; below, one sequence is spread over three writes.
  for (const char c : std::string("\x1b[1;31mX"))
    cons.write_byte(static_cast<uint8_t>(c));
  write("\x1b[");
  write("2;");
  write("3HY");
  EXPECT_EQ(screen.cell(1, 1), (Cell{'X', 0x0C}));
  EXPECT_EQ(screen.cell(2, 3).ch, 'Y');
}

TEST_F(AnsiConsoleTest, ReportsTheTextItDrawsAndRingsTheBell) {
  std::string transcript;
  int bells = 0;
  screen.set_text_listener([&](std::string_view text) { transcript += text; });
  screen.set_bell([&] { ++bells; });
  write("\x1b[1mHi\x1b[0m\r\n\a");
  write("\x1b[2J\x1b[3;3Hthere");
  // Escape sequences are left out of the transcript, and a cursor move adds no line break before
  // there. CR, LF and BEL are passed on.
  EXPECT_EQ(transcript, "Hi\r\n\athere");
  EXPECT_EQ(bells, 1);
}

TEST_F(AnsiConsoleTest, ControlCodesOtherThanTheDriversShowTheirGlyphs) {
  write("\x01\x1b\x1b[1mx\x7f");  // an escape directly after an escape starts afresh
  EXPECT_EQ(screen.cell(1, 1).ch, 0x01);
  EXPECT_EQ(screen.cell(1, 2), (Cell{'x', 0x0F}));
  EXPECT_EQ(screen.cell(1, 3).ch, 0x7F);
}

}  // namespace
}  // namespace tw::platform
