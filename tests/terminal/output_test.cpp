/*
 * Exercises the terminal's output calls on a simulated PC and checks both places where output
 * lands: the local screen (cells, attributes, cursor) and the bytes sent to a remote caller. A
 * test is local until it calls go_remote(), which opens the port and sets the call's speed; from
 * then on received() drains the line and hands back what was sent since the last look. The board's
 * ansi flag decides which form several of the calls use, so tests set it before the call under
 * test. Cursor and colour persist between calls, so the tables put both back where a result
 * depends on them.
 */
#include "terminal/output.h"

#include <functional>

#include "platform/console/screen.h"
#include "terminal/colour_codes.h"
#include "terminal/input_keys.h"
#include "terminal/line_waits.h"
#include "terminal_fixture.h"

namespace tw::terminal {
namespace {

using platform::make_attribute;

class OutputTest : public TerminalTest {};

TEST_F(OutputTest, EachSelectorSetsItsScreenColour) {
  struct Case {
    char selector;
    int foreground;
    int background;
  };
  // The last three selectors have no colour of their own and fall back to 7 on 0. ';' follows ':'
  // in ASCII and '/' precedes '0', so they test both edges of the valid range.
  const Case cases[] = {{'0', 7, 0},  {'1', 11, 0}, {'2', 14, 0}, {'3', 13, 0}, {'4', 12, 0},
                        {'5', 10, 0}, {'6', 9, 0},  {'7', 0, 7},  {'8', 15, 1}, {'9', 15, 4},
                        {':', 15, 2}, {'x', 7, 0},  {';', 7, 0},  {'/', 7, 0}};
  for (const Case& c : cases) {
    // Starting from colour 3 proves that '0' and the unknown selectors really set 7 on 0; from a
    // start at 7 they would pass even if they did nothing.
    screen().color(3, 0);
    screen().locate(1, 1);
    print_text(board, std::string("\x03") + c.selector + "X");
    EXPECT_EQ(screen().cell(1, 1),
              (platform::Cell{'X', make_attribute(c.foreground, c.background)}))
        << "selector " << c.selector;
  }
}

TEST_F(OutputTest, ColourCodesInsideText) {
  struct Case {
    const char* text;
    int16_t ansi;
    const char* shown;
    uint8_t attr_of_last;  // attribute of the last character shown
    int end_column;
  };
  // The literals are split after \x03 because a hex escape swallows every hex digit that follows,
  // so "\x034B" would not be byte 3, '4', 'B'. A code takes no column: "A", the code and "B" leave
  // the cursor at column 3.
  const Case cases[] = {
      {"A\x03"
       "4B",
       1, "AB", 0x0C, 3},
      {"A\x03"
       "4B",
       0, "AB", 0x07, 3},  // no ANSI: the colour does not change
      {"\x03"
       "4\x03"
       "5C",
       1, "C", 0x0A, 2},             // the second code wins
      {"AB\x03", 1, "AB", 0x07, 3},  // a lone byte 3 at the end is dropped
      {"plain \x01\x02 text", 1, "plain \x01\x02 text", 0x07, 14},
      {"", 1, "", 0x07, 1},
  };
  for (const Case& c : cases) {
    board.user.ansi = c.ansi;
    screen().clear_all(0x07);
    // The colour outlives a case: the third one leaves 0x0A behind, and without this reset the
    // lone byte 3 after it would not show 0x07.
    screen().color(7, 0);
    screen().locate(1, 1);
    print_text(board, c.text);
    const std::string shown = c.shown;
    // One cell past the text is compared as well, so a selector or byte 3 printed by mistake at
    // the end shows up.
    EXPECT_EQ(cells(1, 1, static_cast<int>(shown.size()) + 1), shown + " ") << c.text;
    if (!shown.empty()) {
      EXPECT_EQ(attr(1, static_cast<int>(shown.size())), c.attr_of_last) << c.text;
    }
    EXPECT_EQ(screen().cursor_column(), c.end_column) << c.text;
    EXPECT_EQ(screen().cursor_row(), 1) << c.text;
  }
  // The first character of "A\x034B" keeps the colour in force before the code.
  board.user.ansi = 1;
  screen().color(7, 0);
  screen().locate(2, 1);
  print_text(board,
             "A\x03"
             "4B");
  EXPECT_EQ(attr(2, 1), 0x07);
}

TEST_F(OutputTest, NewLineScrollsOnlyTheTextWindow) {
  // Row 25 is outside the window of rows 1 to 24, so the scroll caused by the line end on row 24
  // must leave it alone.
  screen().locate(25, 1);
  screen().print("bottom row");
  screen().locate(24, 1);
  print_line(board, "last text row");
  EXPECT_EQ(screen().cursor_row(), 24);
  EXPECT_EQ(cells(23, 1, 13), "last text row");
  EXPECT_EQ(cells(25, 1, 10), "bottom row");
}

TEST_F(OutputTest, CursorLeftNeverPassesColumnOneAndErasesWhenAsked) {
  screen().locate(3, 1);
  print_text(board, "abcdefgh");  // cursor at column 9
  cursor_left(board, 3, false);
  EXPECT_EQ(screen().cursor_column(), 6);
  EXPECT_EQ(cells(3, 1, 8), "abcdefgh");
  // From column 6 this blanks columns 5 and 4 and stops on 4; the 'f' that was under the cursor
  // stays.
  cursor_left(board, 2, true);
  EXPECT_EQ(screen().cursor_column(), 4);
  EXPECT_EQ(cells(3, 1, 8), "abc  fgh");
  cursor_left(board, 50, true);  // clamped to column 1
  EXPECT_EQ(screen().cursor_column(), 1);
  EXPECT_EQ(cells(3, 1, 8), "     fgh");
  cursor_left(board, 1, true);  // at column 1 nothing happens
  EXPECT_EQ(screen().cursor_column(), 1);

  // Five columns left of column 5 would be column 0, the smallest overshoot that needs clamping.
  screen().locate(4, 5);
  cursor_left(board, 5, false);
  EXPECT_EQ(screen().cursor_column(), 1);
}

TEST_F(OutputTest, TabToMovesForwardOnly) {
  for (const int16_t ansi : {1, 0}) {
    board.user.ansi = ansi;
    screen().locate(5, 1);
    print_text(board, "abcdef");
    // The text ends with the cursor on column 7, so the mark at column 8 lies in the gap that
    // tab_to crosses and tells moving from printing.
    screen().put(5, 8, '#', 0x07);
    tab_to(board, 10);
    EXPECT_EQ(screen().cursor_column(), 10);
    // With ANSI the cursor only moves; without, blanks are printed over what was there.
    EXPECT_EQ(screen().cell(5, 8).ch, ansi ? '#' : ' ');
    tab_to(board, 10);
    tab_to(board, 4);
    EXPECT_EQ(screen().cursor_column(), 10);
  }
}

TEST_F(OutputTest, ClearScreenOnlyForAnsiAndANonZeroMode) {
  screen().locate(25, 1);
  screen().print("status row");
  screen().locate(3, 7);
  screen().print("text");

  // Each of these two calls meets only one of the two conditions, so neither may clear the text or
  // move the cursor from column 11.
  board.user.ansi = 0;
  clear_screen(board, 2);
  board.user.ansi = 1;
  clear_screen(board, 0);
  EXPECT_EQ(cells(3, 7, 4), "text");
  EXPECT_EQ(screen().cursor_column(), 11);

  clear_screen(board, 1);
  EXPECT_EQ(cells(3, 7, 4), "    ");
  EXPECT_EQ(screen().cursor_row(), 1);
  EXPECT_EQ(cells(25, 1, 10), "status row");  // the row below the window stays

  clear_screen(board, 2);
  EXPECT_EQ(screen().cursor_row(), 24);
  EXPECT_EQ(screen().cursor_column(), 1);
}

TEST_F(OutputTest, ClearToEndOfLineAndGotoXy) {
  screen().locate(6, 1);
  screen().print(std::string(80, 'z'));
  goto_xy(board, 6, 40);
  EXPECT_EQ(screen().cursor_row(), 6);
  clear_to_eol(board);
  // Columns 40 to 79 are blanked and column 80 keeps its 'z'. The cursor ends at column 1, not at
  // 40 where goto_xy put it, so code that goes on writing there has to position again.
  EXPECT_EQ(row(6), std::string(39, 'z') + std::string(40, ' ') + "z");
  EXPECT_EQ(screen().cursor_row(), 6);
  EXPECT_EQ(screen().cursor_column(), 1);
}

TEST_F(OutputTest, TheCallerGetsEachColourAsItsAnsiSequence) {
  go_remote();
  // Each sequence starts with a reset (0), so nothing of the previous colour carries over. ANSI
  // numbers colours differently from the screen: selector '4' is screen colour 12, bright red, and
  // goes out as 31 with 1 for bold.
  const std::pair<char, const char*> cases[] = {
      {'0', "\x1b[0m"},         {'1', "\x1b[0;36;1m"},    {'2', "\x1b[0;33;1m"},
      {'3', "\x1b[0;35;1m"},    {'4', "\x1b[0;31;1m"},    {'5', "\x1b[0;32;1m"},
      {'6', "\x1b[0;34;1m"},    {'7', "\x1b[0;7m"},       {'8', "\x1b[0;37;44;1m"},
      {'9', "\x1b[0;37;41;1m"}, {':', "\x1b[0;37;42;1m"}, {'q', "\x1b[0m"},
  };
  for (const auto& [selector, sequence] : cases) {
    print_text(board, std::string("\x03") + selector + "X");
    EXPECT_EQ(received(), std::string(sequence) + "X") << selector;
  }
}

TEST_F(OutputTest, WhatTheCallerReceives) {
  go_remote();
  struct Case {
    int16_t ansi;
    std::function<void(board::Board&)> action;
    std::string bytes;
  };
  // The expected bytes depend on this column: 30 to the left is cut to 19, and tab_to 29 becomes a
  // move of 9.
  const auto at_column_20 = [this] { screen().locate(10, 20); };
  // Neighbouring cases show where the shorter form wins. A plain move of 9 is sent as backspaces
  // and one of 12 as a sequence; after erasing, the way back is backspaces for 7 and a sequence
  // for 8. Without ANSI even 12 columns use backspaces. clear_to_eol and goto_xy send their
  // sequences with ansi at 0 too, while clear_screen then sends nothing.
  const Case cases[] = {
      {1,
       [](board::Board& b) {
         print_text(b,
                    "A\x03"
                    "4B");
       },
       "A\x1b[0;31;1mB"},
      {0,
       [](board::Board& b) {
         print_text(b,
                    "A\x03"
                    "4B");
       },
       "AB"},
      {1, [](board::Board& b) { print_text(b, ""); }, ""},
      {1, [](board::Board& b) { print_text(b, "no codes\x07\x1b[2J"); }, "no codes\x07\x1b[2J"},
      {1, [](board::Board& b) { print_line(b, "x"); }, "x\r\n"},
      {1, [](board::Board& b) { cursor_left(b, 12, false); }, "\x1b[12D"},
      {1, [](board::Board& b) { cursor_left(b, 9, false); }, std::string(9, '\b')},
      {1, [](board::Board& b) { cursor_left(b, 8, true); },
       std::string(8, '\b') + std::string(8, ' ') + "\x1b[8D"},
      {1, [](board::Board& b) { cursor_left(b, 7, true); },
       std::string(7, '\b') + std::string(7, ' ') + std::string(7, '\b')},
      {0, [](board::Board& b) { cursor_left(b, 12, true); },
       std::string(12, '\b') + std::string(12, ' ') + std::string(12, '\b')},
      {1, [](board::Board& b) { cursor_left(b, 30, false); }, "\x1b[19D"},
      {1, [](board::Board& b) { tab_to(b, 29); }, "\x1b[9C"},
      {0, [](board::Board& b) { tab_to(b, 23); }, "   "},
      {1, [](board::Board& b) { clear_screen(b, 1); }, "\x1b[1;1H\x1b[J"},
      {1, [](board::Board& b) { clear_screen(b, 2); }, "\x1b[1;1H\x1b[J\x1b[25B"},
      {0, [](board::Board& b) { clear_screen(b, 2); }, ""},
      {0, [](board::Board& b) { clear_to_eol(b); }, "\x1b[K"},
      {0, [](board::Board& b) { goto_xy(b, 5, 10); }, "\x1b[5;10H"},
      {1,
       [](board::Board& b) {
         // send_remote does not translate: byte 3 and its selector go out as they are, where
         // print_text would send the colour sequence.
         send_remote(b,
                     "\x03"
                     "4raw");
       },
       "\x03"
       "4raw"},
  };
  for (const Case& c : cases) {
    board.user.ansi = c.ansi;
    at_column_20();
    c.action(board);
    EXPECT_EQ(received(), c.bytes) << c.bytes;
  }
}

TEST_F(OutputTest, LongTextsLeaveWholeThroughTheSmallRing) {
  go_remote();
  std::string text;
  // The cycling alphabet also reveals pieces sent in the wrong order, which a run of one letter
  // would hide.
  for (int i = 0; i < 1000; ++i)
    text += static_cast<char>('a' + i % 26);
  print_text(board, text);
  EXPECT_EQ(received(), text);
}

TEST_F(OutputTest, NothingGoesToTheLineDuringALocalCallOrWithoutCarrier) {
  go_remote();
  // The port stays open with the carrier up; the missing speed alone makes the call local.
  board.call.remote_speed.reset();
  screen().locate(1, 1);
  print_line(board,
             "\x03"
             "5local");
  goto_xy(board, 3, 3);
  EXPECT_EQ(received(), "");
  EXPECT_EQ(cells(1, 1, 5), "local");
  EXPECT_EQ(attr(1, 1), 0x0A);

  board.call.remote_speed = 2400;
  line.set_carrier(false);
  pc->wait(0);
  print_text(board, "gone");
  EXPECT_EQ(received(), "");
  // The text lands at row 3, column 3 because the earlier goto_xy moved the local cursor although
  // it sent nothing.
  EXPECT_EQ(cells(3, 3, 4), "gone");
}

TEST_F(OutputTest, AModemThatNeverClearsToSendEndsTheCallInsteadOfHangingIt) {
  go_remote();
  board.call.rate_locked = true;
  line.set_clear_to_send(false);
  pc->wait(0);
  const int64_t start = clock().monotonic_ms();
  // Idle time passes only on the virtual clock, by as much as each wait asks for, so the full
  // limit can be measured without really waiting.
  test_pc.set_idle_handler([this](int timeout_ms) {
    ASSERT_GE(timeout_ms, 0);
    clock().advance_ms(timeout_ms);
  });
  print_text(board, "held");
  // The limit is spent once for the whole text, not once for each of its four characters.
  EXPECT_EQ(clock().monotonic_ms() - start, kClearToSendLimitMs);
  EXPECT_EQ(received(), "");
  EXPECT_EQ(cells(1, 1, 4), "held");  // the sysop still sees everything

  // Later output is dropped at once, and the next input ends the call as for a lost carrier.
  print_text(board, "more");
  EXPECT_EQ(clock().monotonic_ms() - start, kClearToSendLimitMs);
  EXPECT_EQ(get_key(board, KeyMode::kHot), kAbort);
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kCarrierLost);
  EXPECT_TRUE(board.call.ending());
  // Clear to send coming back does not revive the call: once it is ending, output stays off the
  // line.
  line.set_clear_to_send(true);
  print_text(board, "x");
  EXPECT_EQ(received(), "");
}

TEST_F(OutputTest, ClearToSendIsWaitedForWhileTheRateIsLocked) {
  go_remote();
  board.call.rate_locked = true;
  line.set_clear_to_send(false);
  pc->wait(0);
  int waits = 0;
  test_pc.set_idle_handler([&](int timeout_ms) {
    // Steps of at most one second bring the signal up within five virtual seconds. That has to
    // stay below kClearToSendLimitMs, or the call would end before the text could leave.
    clock().advance_ms(std::min(timeout_ms, 1000));
    if (++waits == 5) line.set_clear_to_send(true);
  });
  print_text(board, "late");
  EXPECT_EQ(received(), "late");
  EXPECT_FALSE(board.call.ending());
}

}  // namespace
}  // namespace tw::terminal
