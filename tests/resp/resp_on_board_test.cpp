// RESP.EXE as the board runs it: through the command interpreter, from the system directory,
// with the drive map in the child's environment.
#include <gtest/gtest.h>

#include <filesystem>

#include "store/new_board.h"
#include "store/system/response_source.h"
#include "support/test_pc.h"

namespace tw::resp {
namespace {

namespace fs = std::filesystem;

TEST(RespOnTheBoard, TheBoardsCommandLineBuildsTheFileOnAnotherDrive) {
  testing::TestPcOptions options;
  options.host_programs = true;
  testing::TestPc pc(options);
  testing::TempDir drive_d;
  pc.dos().map_drive('D', drive_d.path());
  fs::create_directories(drive_d.path() / "DATA");

  // The command line names no drive: the data directory in CONFIG.@SC is what sends the built file
  // to D:.
  store::BoardConfig config = store::new_board_config();
  config.data_directory = "D:\\DATA\\";
  pc.write_file("C:\\TWBBS\\CONFIG.@SC", store::format_board_config(config));
  pc.write_file("C:\\TWBBS\\RESPONSE.TXT", "335 ^C8 Sysop's Commands ^C0\n");
  fs::copy_file(TW_RESP_PROGRAM, pc.drive_c() / "TWBBS" / "RESP.EXE");
  pc.dos().set_current_drive('C');
  ASSERT_TRUE(pc.dos().change_directory("\\TWBBS"));

  const auto result = pc.pc().command().run_line("RESP.EXE NEW > NUL");
  EXPECT_EQ(result.exit_code, 0) << result.error;
  const std::string built = pc.read_file("D:\\DATA\\RESPONSE.@SC");
  // A text's number fixes its place: records are 99 bytes and number n starts at (n - 1) * 99, so
  // a source with 335 alone still gives 335 records, 33165 bytes.
  EXPECT_EQ(built.size(), 335U * 99);
  // Both ^C of the source have become byte 3. The literal is split because a hex escape would
  // otherwise take the following 8 or 0 as a further digit.
  EXPECT_EQ(built.substr(334 * 99, 22),
            "\x03"
            "8 Sysop's Commands \x03"
            "0");
}

}  // namespace
}  // namespace tw::resp
