/*
 * Checks that a board configuration comes back unchanged after formatting and parsing, and that
 * damaged text ends in a RuntimeError with the expected number. Several tests start from
 * sample_config(), which adds protocols and an archiver to a new board's settings, format it, and
 * cut or alter the resulting bytes. parse_error() turns the exception into a value that can be
 * compared.
 */
#include "store/system/board_config.h"

#include <gtest/gtest.h>

#include "platform/core/runtime_error.h"
#include "store/new_board.h"

namespace tw::store {
namespace {

using platform::ErrorNumber;
using platform::RuntimeError;

BoardConfig sample_config() {
  BoardConfig config = new_board_config();
  config.option_letters = "WHA";
  config.begin_of_day_command = "C:\\TWBBS\\NIGHTLY.BAT";
  // The comma inside the second name makes the round trip depend on the quotes: unquoted, it would
  // split into two items.
  config.protocols = {{"Zmodem", "ZMODEMU.BAT", "ZMODEMD.BAT"},
                      {"Ymodem, batch", "YMODEMU.BAT", "YBAT.BAT"}};
  config.archivers = {{".ZIP", "unzip -l"}};
  return config;
}

ErrorNumber parse_error(std::string_view bytes) {
  try {
    (void)parse_board_config(bytes);
  } catch (const RuntimeError& e) {
    return e.number();
  }
  // Recorded as a failure because the value returned below is also a number that one case expects.
  ADD_FAILURE() << "parsed without an error";
  return ErrorNumber::kIllegalFunctionCall;
}

TEST(BoardConfig, IsLaidOutOneTableRowALine) {
  // Each count stands before its rows: 2 before two protocol lines, 1 before one archiver line,
  // with the reserved 0 in between. Strings are quoted, numbers bare.
  EXPECT_EQ(format_board_config(sample_config()),
            "\"Tarnwick BBS\"\r\n"
            "1\r\n"
            "38400\r\n"
            "0\r\n"
            "\"ATE0V1S0=0S2=2H0\"\r\n"
            "\"C:\\TWBBS\\DATA\\\"\r\n"
            "\"C:\\TWBBS\\TEXT\\\"\r\n"
            "\"C:\\TWBBS\\MAIL\\\"\r\n"
            "\"C:\\TWBBS\\BATCH\\\"\r\n"
            "\"C:\\TWBBS\\FILES\\\",\"C:\\TWBBS\\MSGS\\\",\"C:\\TWBBS\\NIGHTLY.BAT\"\r\n"
            "\"WHA\"\r\n"
            "15,30,45,60,60,75,90,120,180,240\r\n"
            "0,0,0,0,0,0,0,0,0,0\r\n"
            "10\r\n"
            "300\r\n"
            "2\r\n"
            "\"Zmodem\",\"ZMODEMU.BAT\",\"ZMODEMD.BAT\"\r\n"
            "\"Ymodem, batch\",\"YMODEMU.BAT\",\"YBAT.BAT\"\r\n"
            "0\r\n"
            "1\r\n"
            "\".ZIP\",\"unzip -l\"\r\n");
  EXPECT_EQ(parse_board_config(format_board_config(sample_config())), sample_config());
  EXPECT_EQ(parse_board_config(format_board_config(new_board_config())), new_board_config());
}

TEST(BoardConfig, ReadsAHandWrittenFileWithoutProtocols) {
  // Unquoted items, blanks, one item a line, reserved values that are read and ignored, and
  // no protocol lines: the reserved integer follows the protocol count directly.
  std::string bytes =
      "My Board\r\n2\r\n2400\r\n1\r\nATZ\r\nD:\\BBS\\\r\nD:\\TXT\\\r\n"
      "D:\\MAIL\\\r\nD:\\BAT\\\r\nD:\\F\\, D:\\M\\ ,\"\"\r\nW\r\n";
  for (int i = 0; i < 10; ++i)
    bytes += std::to_string(10 * (i + 1)) + "\r\n";
  for (int i = 0; i < 10; ++i)
    bytes += "99\r\n";
  // New user level, minimum speed, no protocols, the reserved 77, then one archiver and its row.
  // Were 77 taken for the archiver count, the file would run out.
  bytes += "5\r\n1200\r\n0\r\n77\r\n1\r\n.ARC,pkxarc -v\r\n";
  const BoardConfig config = parse_board_config(bytes);
  EXPECT_EQ(config.board_name, "My Board");
  EXPECT_EQ(config.com_port, 2);
  EXPECT_EQ(config.port_speed, 2400);
  EXPECT_EQ(config.escape_hang_up, 1);
  EXPECT_EQ(config.text_directory, "D:\\TXT\\");
  EXPECT_EQ(config.file_directory, "D:\\F\\");
  // The blanks on either side of this unquoted item fall away, while the one inside pkxarc -v
  // stays.
  EXPECT_EQ(config.message_directory, "D:\\M\\");
  EXPECT_EQ(config.begin_of_day_command, "");
  EXPECT_TRUE(config.has_option('W'));
  EXPECT_EQ(config.time_limits[0], 10);
  EXPECT_EQ(config.time_limits[9], 100);
  EXPECT_EQ(config.new_user_level, 5);
  EXPECT_EQ(config.minimum_speed, 1200);
  EXPECT_TRUE(config.protocols.empty());
  ASSERT_EQ(config.archivers.size(), 1U);
  EXPECT_EQ(config.archivers[0], (ArchiveViewer{".ARC", "pkxarc -v"}));
}

TEST(BoardConfig, EveryTruncationIsABadConfigurationNotACrash) {
  const std::string bytes = format_board_config(sample_config());
  // The last item's closing quote stands before the final CR LF. A cut from there on loses
  // nothing (an open quote runs to the end of the file); any cut before it loses an item or
  // part of one.
  const size_t last_item_end = bytes.size() - 3;
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    const std::string_view part(bytes.data(), cut);
    if (cut >= last_item_end) {
      EXPECT_EQ(parse_board_config(part), sample_config()) << cut;
      continue;
    }
    try {
      // Parsing may succeed only once the last item's opening quote, which the rfind below finds,
      // is in the part: a cut right after it leaves an empty command, one three bytes further on
      // leaves unz.
      const BoardConfig config = parse_board_config(part);
      // A cut inside the last item leaves a shorter command, never anything else.
      EXPECT_GT(cut, bytes.rfind('"', last_item_end - 1)) << cut;
      EXPECT_NE(config, sample_config()) << cut;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), ErrorNumber::kInputPastEndOfFile) << cut;
    }
  }
}

TEST(BoardConfig, RefusesBrokenFiles) {
  const std::string good = format_board_config(sample_config());
  std::string letters = good;
  letters.replace(letters.find("38400"), 5, "fast!");
  std::string too_many_protocols = format_board_config(new_board_config());
  // Nine protocols are announced and none follow, so the parser takes the remaining items for
  // their fields until the file ends.
  too_many_protocols.replace(too_many_protocols.find("300\r\n0\r\n"), 8, "300\r\n9\r\n");
  std::string negative = good;
  // The first line holding only a 2 is the protocol count, since the COM port is 1.
  negative.replace(negative.find("\r\n2\r\n"), 5, "\r\n-2\r\n");
  // A good file follows the long line, so its length is the only thing to refuse.
  const std::string huge_line = std::string(10 * 1024 * 1024, 'B') + "\r\n" + good;

  EXPECT_EQ(parse_error(letters), ErrorNumber::kTypeMismatch);
  EXPECT_EQ(parse_error(too_many_protocols), ErrorNumber::kInputPastEndOfFile);
  EXPECT_EQ(parse_error(negative), ErrorNumber::kIllegalFunctionCall);
  EXPECT_EQ(parse_error(huge_line), ErrorNumber::kOutOfStringSpace);
  EXPECT_EQ(parse_error(""), ErrorNumber::kInputPastEndOfFile);
}

}  // namespace
}  // namespace tw::store
