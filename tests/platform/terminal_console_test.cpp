#include "platform/console/terminal_console.h"

#include <gtest/gtest.h>

#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/core/cp437.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace tw::platform {
namespace {

TEST(TerminalKeys, DecodeAsThePcKeyboardGivesThem) {
  const std::pair<int, std::string> cases[] = {
      {'a', "a"},
      {'\r', "\r"},
      {'\t', "\t"},
      {27, "\x1b"},
      {3, "\x03"},
      {127, "\b"},
      {KEY_BACKSPACE, "\b"},
      {KEY_ENTER, "\r"},
      {KEY_F(1), extended_key(59)},
      {KEY_F(5), extended_key(63)},
      {KEY_F(10), extended_key(68)},
      {KEY_F(11), extended_key(133)},
      {KEY_F(12), extended_key(134)},  // the Scroll Lock toggle, taken before the board sees it
      {KEY_HOME, extended_key(71)},
      {KEY_UP, extended_key(72)},
      {KEY_PPAGE, extended_key(73)},
      {KEY_LEFT, extended_key(75)},
      {KEY_RIGHT, extended_key(77)},
      {KEY_END, extended_key(79)},
      {KEY_DOWN, extended_key(80)},
      {KEY_NPAGE, extended_key(81)},
      {KEY_IC, extended_key(82)},
      {KEY_DC, extended_key(83)},
      {KEY_MOUSE, ""},
      {KEY_RESIZE, ""},
  };
  for (const auto& [key, pc_key] : cases)
    EXPECT_EQ(decode_terminal_key(key), pc_key) << key;
}

TEST(TerminalKeys, TypedUnicodeBecomesCodePage437) {
  EXPECT_EQ(decode_terminal_char(U'\u00E9'), "\x82");
  EXPECT_EQ(decode_terminal_char(U'\u2591'), "\xB0");
  EXPECT_EQ(decode_terminal_char(U'\u00A0'), "\xFF");
  EXPECT_EQ(decode_terminal_char(U'\u20AC'), "");  // no euro sign on the PC
}

TEST(ConsoleLayout, WhereTheHostAreaGoes) {
  using Place = ConsoleLayout::HostPlace;
  struct Case {
    int rows, columns, screen_rows;
    Place place;
    int shown_rows, shown_columns;
    bool clipped;
  };
  const Case cases[] = {
      {26, 80, 25, Place::kBelow, 25, 80, false}, {51, 132, 50, Place::kBelow, 50, 80, false},
      {25, 80, 25, Place::kNone, 25, 80, false},  {25, 120, 25, Place::kRight, 25, 80, false},
      {25, 99, 25, Place::kNone, 25, 80, false},  {30, 60, 25, Place::kBelow, 25, 60, true},
      {20, 120, 25, Place::kRight, 20, 80, true}, {20, 70, 25, Place::kNone, 20, 70, true},
      {0, 0, 25, Place::kNone, 0, 0, true},
  };
  for (const auto& c : cases) {
    const ConsoleLayout layout = plan_console(c.rows, c.columns, c.screen_rows);
    SCOPED_TRACE(::testing::Message() << c.columns << "x" << c.rows);
    EXPECT_EQ(layout.host, c.place);
    EXPECT_EQ(layout.shown_rows, c.shown_rows);
    EXPECT_EQ(layout.shown_columns, c.shown_columns);
    EXPECT_EQ(layout.clipped, c.clipped);
    if (layout.host != Place::kNone) {
      EXPECT_LE(layout.host_column + layout.host_width, c.columns);
      EXPECT_LE(layout.host_row + layout.host_height, c.rows);
      // The host area never covers the drawn part of the screen.
      EXPECT_TRUE(layout.host_row >= layout.shown_rows ||
                  layout.host_column >= layout.shown_columns);
    }
  }
}

TEST(ConsoleLayout, HostAreaSaysTheScrollLockStateTheLineAndATooSmallTerminal) {
  HostStatus status{true, "COM1 telnet 127.0.0.1:2323, waiting", {}};
  auto below = host_area_lines(status, plan_console(26, 80, 25), 26, 80, 25);
  ASSERT_EQ(below.size(), 1u);
  EXPECT_EQ(below[0],
            " SCROLL LOCK on (F12/Esc =)   COM1 telnet 127.0.0.1:2323, waiting   F1/Esc 1 hot");

  status.scroll_lock = false;
  below = host_area_lines(status, plan_console(30, 60, 25), 30, 60, 25);
  ASSERT_EQ(below.size(), 1u);
  // Cut to the terminal's width.
  EXPECT_EQ(below[0], " SCROLL LOCK off (F12/Esc =)   Too small: terminal 60x30, sc");

  // Beside the screen the texts are wrapped into the columns left over, a blank row apart.
  const auto right = host_area_lines(status, plan_console(20, 100, 25), 20, 100, 25);
  const std::vector<std::string> expected = {
      "SCROLL LOCK off",  "(F12/Esc =)",     "",         "Too small:",
      "terminal 100x20,", "screen 80x25",    "",         "COM1 telnet",
      "127.0.0.1:2323,",  "waiting",         "",         "F1/Esc 1 hot keys,",
      "F5/Esc 5 quiet",   "page, F10/Esc 0", "throw off"};
  EXPECT_EQ(right, expected);
}

TEST(ConsoleLayout, NotesAreShownWholeOrNotAtAll) {
  const std::string key = "COM1 SSH key SHA256:Qx4T03Qt8hkYsDg8Td/H+zgQn7HKRJf75u08uPapW/NC4I";
  const HostStatus status{false, "COM1 idle on telnet 127.0.0.1:2323", {key}};
  const auto joined = [](const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines)
      all += line + "\n";
    return all;
  };
  // Below the screen: after the state when the row has room for all of it, else not at all.
  const std::string wide = joined(host_area_lines(status, plan_console(26, 200, 25), 26, 200, 25));
  EXPECT_NE(wide.find("idle on telnet 127.0.0.1:2323   " + key + "   F1/"), std::string::npos)
      << wide;
  const std::string narrow =
      joined(host_area_lines(status, plan_console(26, 120, 25), 26, 120, 25));
  EXPECT_EQ(narrow.find("SSH key"), std::string::npos) << narrow;
  EXPECT_NE(narrow.find("F1/Esc 1"), std::string::npos) << narrow;
  // Beside the screen: wrapped at blanks when its longest word fits, else left out.
  const std::string right = joined(host_area_lines(status, plan_console(25, 140, 25), 25, 140, 25));
  EXPECT_NE(right.find("\nCOM1 SSH key\nSHA256:Qx4T03Qt8hkYsDg8Td/H+zgQn7HKRJf75u08uPapW/NC4I\n"),
            std::string::npos)
      << right;
  const std::string cramped =
      joined(host_area_lines(status, plan_console(25, 120, 25), 25, 120, 25));
  EXPECT_EQ(cramped.find("SHA256"), std::string::npos) << cramped;
}

// The screen a program leaves behind: its rows up to the last that holds anything, each row's
// trailing blanks on black dropped, colours as SGR sequences only when asked for.
TEST(LastScreen, RowsUpToTheLastWithTextInTheirColours) {
  Screen screen(25);
  screen.locate(2, 3);
  screen.color(15, 4);  // bright white on red
  screen.print("Hi");
  screen.color(7, 0);
  screen.print(" \xC4");
  screen.locate(4, 1);
  screen.color(0, 1);  // a blank on blue is not nothing
  screen.print(" ");
  const auto glyph = [](uint8_t b) { return cp437_glyphs_to_utf8(std::string(1, char(b))); };
  EXPECT_EQ(last_screen_text(screen, false, glyph), "\n  Hi \u2500\n\n \n");
  // Handed to a child program, the rows down to the one above the cursor come too.
  EXPECT_EQ(last_screen_text(screen, false, glyph, 6), "\n  Hi \u2500\n\n \n\n\n");
  EXPECT_EQ(last_screen_text(screen, true, glyph),
            "\n"
            "\x1b[0;37;40m  \x1b[0;97;41mHi\x1b[0;37;40m \u2500\x1b[0m\n"
            "\n"
            "\x1b[0;30;44m \x1b[0m\n");
  EXPECT_EQ(last_screen_text(Screen(25), true, glyph), "");
}

}  // namespace
}  // namespace tw::platform
