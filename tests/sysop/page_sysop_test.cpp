// Paging the sysop: the count up while he can hear it, down while he is away, the warning and
// the end of the call.
#include <gtest/gtest.h>

#include "sysop/page_sysop.h"
#include "sysop_fixture.h"

namespace tw::sysop {
namespace {

using terminal::colour;

class PageSysopTest : public testing::SysopTest {
 protected:
  PageSysopTest() {
    pc->screen().set_text_listener([this](std::string_view text) { shown.append(text); });
  }
  // One page with Scroll Lock as given; what it wrote.
  std::string page(bool sysop_around) {
    pc->keyboard().set_scroll_lock(sysop_around);
    shown.clear();
    page_sysop(board);
    return shown;
  }
  std::string shown;
};

TEST_F(PageSysopTest, CountsPagesBothWaysWarnsAndEndsTheCall) {
  const struct {
    bool around;
    const char* text;
    int16_t state;
  } steps[] = {
      {true, "Paging the sysop.", 1},
      {true, "Paged again.", 2},
      {true, "Paged again.", 3},
      // Switching Scroll Lock starts the count again, also after a single page.
      {false, "The sysop is away.", -1},
      {true, "Paging the sysop.", 1},
      {false, "The sysop is away.", -1},
      {false, "Still away.", -2},
      {false, "Still away.", -3},
      {false, "Last warning!", -4},
  };
  for (const auto& s : steps) {
    const std::string text = page(s.around);
    EXPECT_NE(text.find(s.text), std::string::npos) << s.text << " in: " << text;
    EXPECT_EQ(board.call.pages, s.state) << s.text;
    EXPECT_FALSE(board.call.ending());
  }
  EXPECT_EQ(status_redraws, 2) << "the first page the sysop hears shows the chat call";
  // The away box is two lines of one box, the note under the refusal.
  board.call.pages = 0;
  const std::string box = page(false);
  EXPECT_LT(box.find("The sysop is away."), box.find("Leave him a note."));

  board.call.pages = -4;
  EXPECT_NE(page(false).find("Paged too often."), std::string::npos);
  EXPECT_TRUE(board.call.ending());
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kPagedTooOften);
  EXPECT_NE(activity().find("\r" + colour(4) + "OBNOXIOUS USER!" + colour(0)), std::string::npos);
}

TEST_F(PageSysopTest, TheFourthPageTheSysopHearsWarnsAndTheFifthEndsTheCall) {
  for (int i = 0; i < 3; ++i)
    (void)page(true);
  EXPECT_NE(page(true).find("Last warning!"), std::string::npos);
  EXPECT_FALSE(board.call.ending());
  EXPECT_NE(page(true).find("Paged too often."), std::string::npos);
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kPagedTooOften);
}

}  // namespace
}  // namespace tw::sysop
