#include "platform/console/screen.h"

#include <gtest/gtest.h>

namespace tw::platform {
namespace {

TEST(Screen, PrintWrapsAtColumn80AndScrollsTheWindow) {
  Screen screen(25);
  screen.view_print(1, 24);
  screen.locate(24, 79);
  screen.print("AB");
  EXPECT_EQ(screen.cursor_row(), 24);
  EXPECT_EQ(screen.cursor_column(), 1);
  // The window scrolled once: the two characters moved up to row 23.
  EXPECT_EQ(screen.cell(23, 79).ch, 'A');
  EXPECT_EQ(screen.cell(23, 80).ch, 'B');
  EXPECT_EQ(screen.cell(25, 1).ch, ' ');
}

TEST(Screen, TwentySixCarriageReturnsFromRow24FindTheScreenHeight) {
  // The start-up's probe: the cursor row after 26 CRs tells the number of screen rows.
  for (const auto& [rows, expected_row] : {std::pair{25, 25}, {43, 43}, {50, 50}}) {
    Screen screen(rows);
    screen.locate(24, 1);
    screen.print(std::string(26, '\r'));
    screen.new_line();
    EXPECT_EQ(screen.cursor_row(), expected_row) << rows;
  }
}

TEST(Screen, ControlCharacters) {
  Screen screen(25);
  int bells = 0;
  screen.set_bell([&bells] { ++bells; });
  screen.locate(1, 1);
  screen.print("ab\bc\tX\r\nY\x11");
  EXPECT_EQ(screen.row_text(1).substr(0, 10), "ac      X ");
  EXPECT_EQ(screen.cell(2, 1).ch, 'Y');
  EXPECT_EQ(screen.cell(2, 2).ch, 0x11);  // other control codes show their glyphs
  screen.print("\a");
  EXPECT_EQ(bells, 1);
  EXPECT_EQ(screen.cursor_column(), 3);
}

TEST(Screen, ClsBlanksOnlyTheWindowInTheCurrentColour) {
  Screen screen(25);
  screen.locate(25, 1);
  screen.print("status");
  screen.view_print(1, 24);
  screen.color(15, 1);
  screen.cls();
  EXPECT_EQ(screen.cell(1, 1), (Cell{' ', 0x1F}));
  EXPECT_EQ(screen.row_text(25).substr(0, 6), "status");
  EXPECT_EQ(screen.cursor_row(), 1);
}

TEST(Screen, ColourAttributes) {
  EXPECT_EQ(make_attribute(7, 0), 0x07);
  EXPECT_EQ(make_attribute(15, 12), 0x4F);  // backgrounds above 7 wrap onto 0-7
  EXPECT_EQ(make_attribute(16 + 14, 1), 0x9E);
}

}  // namespace
}  // namespace tw::platform
