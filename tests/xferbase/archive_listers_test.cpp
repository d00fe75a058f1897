// The archive viewers of a new board, run for real: an archive of each format they are set up
// for is listed to the caller by its DOS name, with the lister's table of files and nothing of
// the host (its paths, the lister's banner, the CPU and locale 7z reports).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "platform/line/test_line.h"
#include "serial/port_driver.h"
#include "store/new_board.h"
#include "support/test_pc.h"
#include "xferbase/protocols.h"

namespace tw::xferbase {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kText = "The welcome text of the archive.\r\n";

// A stored (method -lh0-) level-0 LHA archive of one file; nothing on the machine writes one.
std::string lzh_of(const std::string& name, std::string_view data) {
  uint16_t crc = 0;  // CRC-16/ARC
  for (const char c : data) {
    crc ^= static_cast<uint8_t>(c);
    for (int i = 0; i < 8; ++i)
      crc =
          (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
  }
  std::string h = "-lh0-";
  const auto le32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i)
      h.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  le32(static_cast<uint32_t>(data.size()));
  le32(static_cast<uint32_t>(data.size()));
  le32(0x19C8A000);   // an MS-DOS time stamp
  h.push_back(0x20);  // attribute
  h.push_back(0);     // level 0
  h.push_back(static_cast<char>(name.size()));
  h += name;
  h.push_back(static_cast<char>(crc & 0xFF));
  h.push_back(static_cast<char>(crc >> 8));
  uint8_t sum = 0;
  for (const char c : h)
    sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
  return std::string(1, static_cast<char>(h.size())) + static_cast<char>(sum) + h +
         std::string(data) + std::string(1, '\0');
}

// A stored (method 2) ARC archive of one file, written by hand as the LZH one is.
std::string arc_of(const std::string& name, std::string_view data) {
  uint16_t crc = 0;
  for (const char c : data) {
    crc ^= static_cast<uint8_t>(c);
    for (int i = 0; i < 8; ++i)
      crc =
          (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
  }
  std::string h = "\x1a\x02";
  std::string field = name;
  field.resize(13, '\0');
  h += field;
  const auto le = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
      h.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  le(static_cast<uint32_t>(data.size()), 4);
  le(0x19C8, 2);  // date
  le(0xA000, 2);  // time
  le(crc, 2);
  le(static_cast<uint32_t>(data.size()), 4);
  return h + std::string(data) + "\x1a" + std::string(1, '\0');
}

// The rows of the screen, upper-cased.
std::vector<std::string> screen_rows(platform::Pc& pc) {
  std::vector<std::string> rows;
  for (int r = 1; r <= 24; ++r) {
    std::string row = pc.screen().row_text(r);
    for (char& c : row)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    rows.push_back(row);
  }
  return rows;
}

// A host program run in `dir` by the PC's launcher (execvp, its output to /dev/null); its exit
// code, or -1 when it could not start.
int run_in(platform::Pc& pc, const fs::path& dir, std::vector<std::string> argv) {
  platform::ChildSpec child;
  child.argv = std::move(argv);
  child.working_directory = dir;
  const platform::ChildResult result = pc.launcher().run(child);
  return result.started ? result.dos_exit_code : -1;
}

TEST(ArchiveListers, EachFormatIsListedToTheCaller) {
  testing::TestPc test_pc(testing::TestPcOptions{.host_programs = true});
  platform::Pc& pc = test_pc.pc();
  test_pc.attach_test_line(1);
  serial::PortDriver port(pc);
  board::Board board(pc, port);
  board.config = store::new_board_config();
  board.files[store::FileNameTable::kTempMessage] = "C:\\TWBBS\\BATCH\\TEMPMSG.TXT";
  board.user.page_length = 0;
  pc.screen().view_print(1, 24);
  test_pc.write_file("C:\\TWBBS\\BATCH\\README", "");

  const fs::path dir = test_pc.drive_c() / "ARC";
  fs::create_directories(dir);
  std::ofstream(dir / "README.TXT", std::ios::binary) << kText;
  ASSERT_EQ(run_in(pc, dir, {"7z", "a", "-tzip", "-bd", "-bso0", "X.ZIP", "README.TXT"}), 0);
  ASSERT_EQ(run_in(pc, dir, {"7z", "a", "-t7z", "-bd", "-bso0", "X.7Z", "README.TXT"}), 0);
  ASSERT_EQ(run_in(pc, dir, {"7z", "a", "-ttar", "-bd", "-bso0", "X.TAR", "README.TXT"}), 0);
  ASSERT_EQ(run_in(pc, dir, {"arj", "a", "X.ARJ", "README.TXT"}), 0);
  std::ofstream(dir / "X.LZH", std::ios::binary) << lzh_of("README.TXT", kText);

  std::ofstream(dir / "X.ARC", std::ios::binary) << arc_of("README.TXT", kText);
  // Not an archive at all: 7z fails after printing its banner.
  std::ofstream(dir / "BAD.7Z", std::ios::binary) << "not an archive, only some bytes";

  std::string host_root = fs::canonical(test_pc.drive_c()).string();
  for (char& c : host_root)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* archive : {"X.ZIP", "X.7Z", "X.TAR", "X.ARJ", "X.LZH", "X.ARC", "BAD.7Z"}) {
    pc.screen().cls();
    view_archive(board, std::string("C:\\ARC\\") + archive);
    const std::vector<std::string> rows = screen_rows(pc);
    bool heading = false;
    bool listed = false;
    for (const std::string& row : rows) {
      heading = heading || row.find(std::string("ARCHIVE:  ") + archive) != std::string::npos;
      listed = listed || row.find("README.TXT") != std::string::npos;
      for (const char* host : {host_root.c_str(), "COPYRIGHT", "LOCALE", "CPU", "7-ZIP", "ARJ32"})
        EXPECT_EQ(row.find(host), std::string::npos) << archive << ": " << row;
    }
    EXPECT_TRUE(heading) << archive;
    EXPECT_EQ(listed, archive[0] == 'X') << archive;
    EXPECT_FALSE(test_pc.file_exists("C:\\TWBBS\\BATCH\\TEMPMSG.TXT")) << archive;
  }
  const std::vector<std::string> rows = screen_rows(pc);
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const std::string& row) {
    return row.find("COULD NOT BE LISTED") != std::string::npos;
  })) << "a lister that failed";
}

}  // namespace
}  // namespace tw::xferbase
