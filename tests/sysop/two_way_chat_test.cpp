// The split-screen chat as both sides see it: the console, and the caller's ANSI terminal drawn
// by an emulator from the bytes the caller received.
#include <gtest/gtest.h>

#include "platform/console/keyboard.h"
#include "sysop_fixture.h"
#include "terminal/input_keys.h"

namespace tw::sysop {
namespace {

using platform::extended_key;
using testing::Dialogue;

class TwoWayChatTest : public testing::SysopTest {
 protected:
  // Row r as the caller's terminal and the console both show it, from column 1.
  void both_show(int r, const std::string& text) {
    EXPECT_EQ(caller_row(r).substr(0, text.size()), text) << "caller's row " << r;
    EXPECT_EQ(row(r).substr(0, text.size()), text) << "console's row " << r;
  }
  void both_blank(int r) {
    EXPECT_EQ(caller_row(r), std::string(80, ' ')) << "caller's row " << r;
    EXPECT_EQ(row(r), std::string(80, ' ')) << "console's row " << r;
  }
};

TEST_F(TwoWayChatTest, EachSideTypesInItsHalfWithWrapAndScroll) {
  Dialogue d(test_pc,
             [this](platform::Pc&) { (void)terminal::get_key(board, terminal::KeyMode::kHot); });
  call_in(&d);
  open_hot_keys(d);
  d.type("T");
  const std::string title = " Tarnwick Test Two-Way Chat System! ";
  ASSERT_TRUE(d.expect_remote(title));
  const size_t title_at = 38 - title.size() / 2;
  EXPECT_EQ(caller_row(13).substr(title_at, title.size()), title);
  EXPECT_EQ(caller_row(13), row(13));
  EXPECT_EQ(caller_screen.cell(13, 1).attr, 0x70) << "the bar is in reverse video";

  d.type("Hi John");
  ASSERT_TRUE(d.expect_remote("Hi John"));
  caller_types(d, "Hello");
  ASSERT_TRUE(d.expect("Hello"));
  d.type("!\r");  // the sysop's side again, where it left off
  ASSERT_TRUE(d.expect_remote("!"));
  both_show(3, "Hi John!");
  both_show(15, "Hello");
  EXPECT_EQ(caller_screen.cell(15, 1).attr, pc->screen().cell(15, 1).attr);

  // A key past column 78 takes the last word (begun after column 20) to the next row.
  const std::string x70(70, 'x');
  d.type(x70 + " tailend" + "s");
  ASSERT_TRUE(d.expect_remote("tailends"));
  both_show(4, x70 + std::string(10, ' '));
  both_show(5, "tailends");
  // Backspace, CTRL-W and CTRL-X edit the line being typed.
  d.type(std::string("\x08") + " ab cd\x17" + "ef\x18" + "kept");
  ASSERT_TRUE(d.expect_remote("kept"));
  both_show(5, "kept ");

  // Enter on the half's last row writes its last five lines at the top and goes on below them.
  for (const char* text : {"six", "seven", "eight", "nine", "ten", "eleven", "twelve"}) {
    d.type(std::string("\r") + text);
    ASSERT_TRUE(d.expect_remote(text));
  }
  EXPECT_EQ(pc->screen().cursor_row(), 12);
  d.type("\rmore");
  ASSERT_TRUE(d.expect_remote("more"));
  const char* top[] = {"eight", "nine", "ten", "eleven", "twelve"};
  for (int i = 0; i < 5; ++i)
    both_show(2 + i, std::string(top[i]) + " ");
  both_show(7, "more ");
  for (int r = 8; r <= 12; ++r)
    both_blank(r);
  EXPECT_EQ(caller_row(13).substr(title_at, title.size()), title) << "the bar stays";
  both_show(15, "Hello");

  d.type(extended_key(platform::scan::kF1));
  ASSERT_TRUE(d.expect_remote(" Please Wait! "));
  ASSERT_TRUE(d.expect("Choose: "));
  d.type("Q");
  ASSERT_TRUE(d.expect_remote(" Resume your call! "));
  ASSERT_TRUE(d.run_to_end());
}

TEST_F(TwoWayChatTest, F10ThrowsTheCallerOffFromTheChat) {
  Dialogue d(test_pc,
             [this](platform::Pc&) { (void)terminal::get_key(board, terminal::KeyMode::kHot); });
  call_in(&d);
  open_hot_keys(d);
  d.type("T");
  ASSERT_TRUE(d.expect_remote("Two-Way Chat System!"));
  d.type(extended_key(platform::scan::kF10));
  ASSERT_TRUE(d.expect_remote(" You are being annoying .. Goodbye! "));
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kKickedOff);
}

}  // namespace
}  // namespace tw::sysop
