/*
 * Checks the text form of the board's counters, four CRLF-ended lines of comma-separated items
 * with strings in quotes. Formatting and parsing are tested against fixed bytes and against each
 * other, and a file that ends early must raise an error.
 */
#include "store/system/system_counters.h"

#include <gtest/gtest.h>

#include "platform/core/runtime_error.h"
#include "store/new_board.h"

namespace tw::store {
namespace {

TEST(SystemCounters, ANewBoardsCountersAreWrittenInPlainItems) {
  EXPECT_EQ(format_system_counters(new_board_counters()),
            "0,0,0,0,0,1\r\n"
            "2,1,2,1,3\r\n"  // two directories, the first sub, the sample doors and offline mail
            "10,.5,1,1,0\r\n"
            "\"\",\"\",\"\",\"\",\"*-*\",\"*-*\"\r\n");
}

TEST(SystemCounters, ARoundTripChangesNothing) {
  // Each of the 22 items gets a value, mostly different ones, so that swapped or dropped items
  // show up in the comparison.
  SystemCounters c;
  c.caller_number = 123456;
  c.user_count = 32767;
  c.caller_log_count = -3;
  c.bulletin_marker = 999999999;
  c.message_serial = 2000000000;
  c.file_serial = 7;
  c.directory_count = 4;
  c.sub_count = 12;
  c.directory_id_counter = 9;
  c.sub_id_counter = 30;
  c.door_count = 2;
  c.new_user_points = 25;
  // 0.1 has no exact binary form, so the digits written must be enough to read back the same
  // float.
  c.uploader_credit_factor = 0.1F;
  c.upload_time_credit_factor = 1.75F;
  c.file_points_shown = 1;
  c.reserved_3 = 42;
  // Quotes inside a quoted item and, in the next one, a comma must not end the item early.
  c.last_caller = "Joe \"The Hat\" Smith";
  c.caller_before = "Mary-Ann, Jr.";
  c.last_call_stamp = "Aug 05, 1992 03:07 PM";
  c.reserved_4 = "kept";
  c.new_user_password = "OPEN SESAME";
  c.sysop_password = "*-*";
  const std::string bytes = format_system_counters(c);
  EXPECT_EQ(parse_system_counters(bytes), c);
  // Comparing the bytes too shows that a load followed by a save leaves the file as it was.
  EXPECT_EQ(format_system_counters(parse_system_counters(bytes)), bytes);
}

TEST(SystemCounters, ReadsFactorsWrittenWithoutALeadingZero) {
  const SystemCounters c = parse_system_counters(
      "5,1,0,0,0,0\r\n0,0,0,0,0\r\n10,.5,-.25,1,0\r\n\"A\",\"B\",\"C\",\"\",\"*-*\",\"*=*\"\r\n");
  EXPECT_EQ(c.uploader_credit_factor, 0.5F);
  EXPECT_EQ(c.upload_time_credit_factor, -0.25F);
  EXPECT_EQ(c.new_user_password, "*-*");
  EXPECT_EQ(c.sysop_password, "*=*");
}

TEST(SystemCounters, AShortFileIsAnError) {
  // The second line stops after three of its five items; the parser throws and does not fill the
  // rest with zeros.
  EXPECT_THROW((void)parse_system_counters("5,1,0,0,0,0\r\n0,0,0"), platform::RuntimeError);
}

}  // namespace
}  // namespace tw::store
