// The log of the day: today's calls from DAILYLOG.TXT as a table or as plain lines.
#include "sysop/daily_log_viewer.h"

#include <gtest/gtest.h>

#include "store/logs/daily_log_file.h"
#include "sysop_fixture.h"

namespace tw::sysop {
namespace {

using terminal::colour;

// Runs daily_log on the test board and checks both the text it prints and the state of
// DAILYLOG.TXT. The constructor's listener appends whatever the screen is given to shown. A test
// therefore lays the log first, sets board.user.ansi to choose plain lines or the table, calls
// daily_log and then searches shown.
class DailyLogViewerTest : public testing::SysopTest {
 protected:
  static constexpr const char* kLog = "C:\\TWBBS\\TEXT\\DAILYLOG.TXT";
  DailyLogViewerTest() {
    pc->screen().set_text_listener([this](std::string_view text) { shown.append(text); });
  }
  std::string shown;
};

TEST_F(DailyLogViewerTest, AMissingLogIsEmptyAndLeftEmpty) {
  daily_log(board);
  EXPECT_NE(shown.find("The daily call log is empty!"), std::string::npos);
  EXPECT_TRUE(test_pc.file_exists(kLog));
  EXPECT_EQ(test_pc.read_file(kLog), "");
}

TEST_F(DailyLogViewerTest, OneLineACallInEitherLayout) {
  // The middle line is garbled and has to be skipped without losing the valid call after it.
  test_pc.write_file(
      kLog, store::format_daily_log_line({12, "John Smith", 2, "Aug 05, 1992 09:05 PM", 2400, 75}) +
                "13,\"garbled\r\n" +
                store::format_daily_log_line({14, "A Very Long Name Of Somebody Else", 3,
                                              "Aug 05, 1992 11:59 PM", 14400, 4000}));
  board.user.ansi = 0;
  daily_log(board);
  EXPECT_NE(shown.find("Name of caller                   Time of call   Speed   Time on-line\n" +
                       std::string(68, '-') + "\n"),
            std::string::npos);
  // Name and number take 16 characters and are padded with 15 spaces to the 31-column field; 75
  // seconds read as 00:01:15.
  EXPECT_NE(
      shown.find("John Smith  (#2)" + std::string(15, ' ') + "    09:05 PM     02400     00:01:15"),
      std::string::npos)
      << shown;
  // The name is cut to 31 characters.
  EXPECT_NE(shown.find("A Very Long Name Of Somebody El    11:59 PM     14400     01:06:40"),
            std::string::npos);
  EXPECT_EQ(shown.find("garbled"), std::string::npos);

  // The listener appends, so the plain run's text has to go before the table is searched.
  shown.clear();
  board.user.ansi = 1;
  daily_log(board);
  EXPECT_NE(shown.find("TOP\nHEADINGS\nRULE\n"), std::string::npos);
  EXPECT_NE(shown.find("   \xB3 John Smith  (#2)"), std::string::npos);
  EXPECT_NE(shown.find("\xB3   09:05 PM   \xB3 02400 \xB3   00:01:15   \xB3"), std::string::npos);
  EXPECT_NE(shown.find("BOTTOM\n"), std::string::npos);
  EXPECT_EQ(pc->screen().cell(pc->screen().cursor_row() - 2, 38).ch, 0xB3)
      << "the second column's bar";
}

}  // namespace
}  // namespace tw::sysop
