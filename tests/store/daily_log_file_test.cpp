// DAILYLOG.TXT: the line the end of a call writes, and the record the viewer reads back.
#include "store/logs/daily_log_file.h"

#include <gtest/gtest.h>

namespace tw::store {
namespace {

TEST(DailyLogFile, OneLinePerCallReadBackAsWritten) {
  const std::string line =
      format_daily_log_line({1234, "John Smith", 2, "Aug 05, 1992 03:00 PM", 2400, 3725});
  EXPECT_EQ(line, "1234,\"John Smith  (#2)\",\"Aug 05, 1992 03:00 PM\",2400,\"01:02:05\"\r\n");
  const DailyLogEntry john{"John Smith  (#2)", "Aug 05, 1992 03:00 PM", 2400, "01:02:05"};
  EXPECT_EQ(parse_daily_log_line(line.substr(0, line.size() - 2)), john);
}

TEST(DailyLogFile, ALineWithoutAWholeRecordIsPassedOver) {
  const char* lines[] = {
      "",
      "12",
      "8,\"Bob  (#4)\",\"Aug 05, 1992 09:",         // cut in its third item
      "8,\"Bob  (#4)\",\"Aug 05, 1992 09:07 PM\"",  // cut after it
      "8,\"Bob  (#4)\",\"Aug 05, 1992 09:07 PM\",2400",
      "8,\"Bob\",\"Aug 05, 1992 09:07 PM\",fast,\"00:01:00\"",
      // A cut line that the next call's line was appended to.
      "8,\"Bob  (#4)\",\"Aug 057,\"Ann  (#3)\",\"Aug 05, 1992 09:05 PM\",14400,\"00:10:00\"",
  };
  for (const char* line : lines)
    EXPECT_EQ(parse_daily_log_line(line), std::nullopt) << line;
}

}  // namespace
}  // namespace tw::store
