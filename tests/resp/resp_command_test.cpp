/*
 * Checks the command that compiles RESPONSE.TXT into the fixed-record file RESPONSE.@SC, the
 * mapping of DOS paths to host paths it relies on, and the texts shipped with the board. The
 * command tests share a fixture that lays out a board in a temporary drive C:, writes the source
 * text and runs the command in the board's directory. The configuration names the data directory
 * as a DOS path, which the drive map turns into the place where the result is written. Exit status
 * 0 means built, 1 a failed run and 2 a wrong command line.
 */
#include "resp/resp_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "drive_map/drive_map.h"
#include "store/new_board.h"
#include "store/system/response_source.h"
#include "support/test_pc.h"

namespace tw::resp {

using tools::DriveMap;
using tools::host_path;
using tools::make_drive_map;
namespace {

namespace fs = std::filesystem;
using testing::read_host_file;
using testing::TempDir;
using testing::write_host_file;

// A drive C: with a board in TWBBS whose data directory is data_directory.
struct Board {
  explicit Board(const std::string& data_directory = "C:\\TWBBS\\DATA\\") {
    store::BoardConfig config = store::new_board_config();
    config.data_directory = data_directory;
    write_host_file(twbbs / "CONFIG.@SC", store::format_board_config(config));
    fs::create_directories(twbbs / "DATA");
  }
  // Writes the source afresh and clears both streams, so the messages checked after a call come
  // from that call alone. Without drives, C: is the parent of the board's directory.
  int run(const std::string& source, const char* drives = nullptr) {
    write_host_file(twbbs / "RESPONSE.TXT", source);
    out.str("");
    err.str("");
    return run_resp({"NEW"}, drives, twbbs, out, err);
  }
  // Must stay ahead of twbbs, whose initialiser uses its path: members are initialised in the
  // order of declaration.
  TempDir drive_c;
  fs::path twbbs = drive_c.path() / "TWBBS";
  std::ostringstream out, err;
};

TEST(Resp, BuildsTheFileInTheConfiguredDataDirectory) {
  Board board;
  ASSERT_EQ(board.run("# texts\n3 ^C4hi^C0\n"), 0) << board.err.str();
  const std::string built = read_host_file(board.twbbs / "DATA" / "RESPONSE.@SC");
  // The file has 304 records of 99 bytes whatever the source holds. Response 3 starts at 2 * 99 =
  // 198, and the two records before it are blank because the source leaves them out.
  ASSERT_EQ(built.size(), 304U * 99);
  EXPECT_EQ(built.substr(2 * 99, 6),
            "\x03"
            "4hi\x03"
            "0");
  EXPECT_EQ(built.substr(0, 2 * 99), std::string(2 * 99, ' '));
}

TEST(Resp, FindsDrivesThroughTheDriveMap) {
  // The data directory on drive D:, a second host directory; names matched whatever their case.
  TempDir drive_d;
  fs::create_directories(drive_d.path() / "Bbs" / "data");
  Board board("D:\\BBS\\DATA\\");
  const std::string drives = "C=" + board.drive_c.path().string() + ";D=" + drive_d.path().string();
  ASSERT_EQ(board.run("1 one\n", drives.c_str()), 0) << board.err.str();
  EXPECT_EQ(read_host_file(drive_d.path() / "Bbs" / "data" / "RESPONSE.@SC").substr(0, 3), "one");

  // Without the map only drive C: is known.
  EXPECT_EQ(board.run("1 one\n"), 1);
  EXPECT_NE(board.err.str().find("drive D: is not mapped"), std::string::npos);
}

TEST(Resp, ARefusedTextWritesNothing) {
  Board board;
  ASSERT_EQ(board.run("1 old text\n"), 0);
  const fs::path built = board.twbbs / "DATA" / "RESPONSE.@SC";
  const std::string before = read_host_file(built);
  // 100 bytes are one more than a record holds. Response 1 is valid and comes first, yet it must
  // not reach the file either.
  EXPECT_EQ(board.run("1 new text\n31 " + std::string(100, 'x') + "\n"), 1);
  EXPECT_NE(board.err.str().find("response 31: the text is 100 bytes long"), std::string::npos);
  EXPECT_EQ(read_host_file(built), before);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(board.twbbs / "DATA"))
    ++files;
  EXPECT_EQ(files, 1);  // no temporary file left behind
}

TEST(Resp, RefusesWhatItCannotWorkWith) {
  Board board;
  std::ostringstream out, err;
  EXPECT_EQ(run_resp({}, nullptr, board.twbbs, out, err), 2);
  EXPECT_EQ(run_resp({"OLD"}, nullptr, board.twbbs, out, err), 2);
  // A host directory in the map has to be absolute.
  EXPECT_EQ(board.run("1 x\n", "C=relative/path"), 1);
  EXPECT_NE(board.err.str().find("TWBBS_DRIVES"), std::string::npos);
  fs::remove(board.twbbs / "RESPONSE.TXT");
  // Calls the command directly because run() would write RESPONSE.TXT again and hide that it is
  // missing.
  EXPECT_EQ(run_resp({"NEW"}, nullptr, board.twbbs, out, err), 1);
  write_host_file(board.twbbs / "CONFIG.@SC", "\"Board\",1\r\n");
  // run() has restored RESPONSE.TXT, so the cut-off configuration is the only thing left to
  // complain about.
  EXPECT_EQ(board.run("1 x\n"), 1);
  EXPECT_NE(board.err.str().find("CONFIG.@SC cannot be read"), std::string::npos);
}

TEST(DriveMap, MapsDosPathsInsideTheDrives) {
  TempDir c;
  fs::create_directories(c.path() / "TWBBS" / "Data");
  const fs::path cwd = c.path() / "TWBBS";
  // The current directory is TWBBS, directly below the root of C:. Paths without a leading
  // backslash start there, even when they name the drive.
  const DriveMap map = std::get<DriveMap>(make_drive_map(nullptr, cwd));
  const std::vector<std::pair<std::string, fs::path>> cases = {
      {"C:\\TWBBS\\DATA\\", c.path() / "TWBBS" / "Data"},
      {"\\twbbs\\data", c.path() / "TWBBS" / "Data"},
      {"DATA\\", c.path() / "TWBBS" / "Data"},
      {"c:new\\x", c.path() / "TWBBS" / "NEW" / "X"},
      {"C:\\TWBBS\\..\\OTHER\\.\\", c.path() / "OTHER"},
  };
  for (const auto& [dos, host] : cases) {
    const auto mapped = host_path(map, dos, cwd);
    ASSERT_TRUE(std::holds_alternative<fs::path>(mapped)) << dos;
    EXPECT_EQ(std::get<fs::path>(mapped), host) << dos;
  }
  // The first path climbs above the root at once. The second does so at its second step, since the
  // current directory is one level deep. E: has no mapping. The string held by the result marks a
  // refusal.
  for (const std::string dos : {"C:\\..\\etc\\", "..\\..\\x", "E:\\DATA\\"}) {
    EXPECT_TRUE(std::holds_alternative<std::string>(host_path(map, dos, cwd))) << dos;
  }
}

TEST(ShippedTexts, EveryTextTheBoardShowsIsThereAndFits) {
  const std::string source = read_host_file(fs::path(TW_SOURCE_DIR) / "board" / "RESPONSE.TXT");
  const store::ResponseSource parsed = store::parse_response_source(source);
  ASSERT_TRUE(parsed.errors.empty()) << parsed.errors.front();
  std::vector<int> wanted;
  for (const auto& [first, last] : std::vector<std::pair<int, int>>{
           {25, 32}, {37, 39}, {281, 292}, {294, 316}, {335, 354}, {356, 359}}) {
    // Both ends of a range are included.
    for (int n = first; n <= last; ++n)
      wanted.push_back(n);
  }
  for (const int n : wanted) {
    EXPECT_TRUE(parsed.texts.count(n)) << "response " << n << " is missing";
  }
  // Texts shown as two halves of one box (or lines of a three-line one) must be as long as each
  // other.
  const auto& t = parsed.texts;
  const std::vector<std::pair<int, int>> boxes = {{25, 27},   {26, 27},   {28, 30},   {29, 30},
                                                  {31, 32},   {146, 147}, {148, 149}, {192, 193},
                                                  {194, 195}, {196, 197}, {242, 243}, {243, 244},
                                                  {245, 246}, {311, 312}, {317, 318}};
  for (const auto& [a, b] : boxes) {
    // at() throws for a missing number, which fails the test. That matters for pairs such as 146
    // and 147, which are not in the wanted ranges.
    EXPECT_EQ(t.at(a).size(), t.at(b).size()) << a << " and " << b;
    // A colour code would add bytes to the length compared above.
    EXPECT_EQ(t.at(a).find('\x03'), std::string::npos) << a;
  }
  // Every colour code has a selector, and a coloured passage ends in normal colour.
  for (const auto& [n, text] : t) {
    // The last code in a text decides which colour stays on after it, so that one must be followed
    // by 0. Texts without codes are skipped.
    const size_t last = text.rfind('\x03');
    if (last == std::string::npos) continue;
    EXPECT_EQ(text.substr(last, 2),
              "\x03"
              "0")
        << "response " << n;
  }
}

}  // namespace
}  // namespace tw::resp
