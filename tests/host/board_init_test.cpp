#include "host/board_init.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "host/board_content.h"
#include "store/doors/door_record.h"
#include "store/new_board.h"
#include "store/system/board_config.h"
#include "store/system/system_counters.h"
#include "support/test_pc.h"

namespace tw::host {
namespace {

namespace fs = std::filesystem;
using testing::read_host_file;

// The paths are built from tmp, so tmp has to stay the first member. The constructor body runs
// after the members are set up, which puts both program files on disk before a test calls
// init_board.
struct Init : ::testing::Test {
  Init() {
    std::ofstream(fake_resp, std::ios::binary) << std::string(25000, 'R');
    std::ofstream(fake_door, std::ios::binary) << "door";
  }
  testing::TempDir tmp;
  fs::path fake_resp = tmp.path() / "resp";
  fs::path fake_door = tmp.path() / "door";
  fs::path dir = tmp.path() / "board";
  BoardPrograms programs{fake_resp, fake_door, fake_door, fake_door, fake_door};
};

TEST_F(Init, LaysDownTheBoardAndItsDefaultContent) {
  ASSERT_EQ(init_board(dir, programs), std::nullopt);
  const fs::path twbbs = dir / "TWBBS";
  EXPECT_EQ(store::parse_board_config(read_host_file(twbbs / "CONFIG.@SC")),
            store::new_board_config());
  EXPECT_EQ(store::parse_system_counters(read_host_file(twbbs / "BBSDATA.@SC")),
            store::new_board_counters());
  for (const char* sub : {"DATA", "TEXT", "MAIL", "BATCH", "FILES", "MSGS"})
    EXPECT_TRUE(fs::is_directory(twbbs / sub)) << sub;
  // One sub to post in at once, counted in BBSDATA.@SC.
  const std::string subs = read_host_file(twbbs / "DATA" / "SUBDATA.@SC");
  // The one sub is a single 128-byte record, and the counters must agree with it: sub_count is 1.
  ASSERT_EQ(subs.size(), 128U);
  EXPECT_EQ(subs.substr(0, 18), "General Discussion");
  EXPECT_EQ(store::new_board_counters().sub_count, 1);

  ASSERT_FALSE(board_content().empty());
  for (const BoardFile& file : board_content()) {
    EXPECT_EQ(read_host_file(twbbs / fs::path(file.path)), file.bytes) << file.path;
  }
  EXPECT_EQ(read_host_file(twbbs / "RESP.EXE"), read_host_file(fake_resp));
  for (const fs::path& program : {twbbs / "RESP.EXE", twbbs / "DOORS" / "NUMHUNT"}) {
    // Copying the bytes is not enough for a program, so the owner's execute bit is checked too.
    EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
  }
  EXPECT_EQ(read_host_file(twbbs / "DOORS" / "DOSDOOR"), "door");
  // The sample doors are listed, each with its batch file in place.
  const std::string doors = read_host_file(twbbs / "DATA" / "DOORDATA.@SC");
  // The file's length must be the door count times the record size, so the loop below ends exactly
  // at the last record.
  ASSERT_EQ(doors.size(),
            store::new_board_counters().door_count * store::kRecordSize<store::DoorRecord>);
  for (size_t at = 0; at < doors.size(); at += store::kRecordSize<store::DoorRecord>) {
    const auto door = store::decode_record<store::DoorRecord>(doors.substr(at, 128));
    // The record holds a DOS path and the test needs a host one: "C:\TWBBS\X.BAT" loses three
    // characters and has its backslashes turned, giving "TWBBS/X.BAT" below the board directory.
    std::string below_c = door.batch_file.trimmed().substr(3);  // "C:\\" off
    std::replace(below_c.begin(), below_c.end(), '\\', '/');
    EXPECT_TRUE(fs::is_regular_file(dir / below_c)) << below_c;
  }
  // The texts are built already, so the first start has nothing to rebuild.
  EXPECT_GE(fs::file_size(twbbs / "DATA" / "RESPONSE.@SC"), 30000U);
}

TEST_F(Init, TheEmbeddedContentIsTheRepositorysBoardFolder) {
  bool found = false;
  for (const BoardFile& file : board_content()) {
    EXPECT_NE(file.path, "README.md");
    if (file.path == "RESPONSE.TXT") found = true;
  }
  EXPECT_TRUE(found);
}

TEST_F(Init, RefusesToOverwriteOrToGoOnWithoutResp) {
  // A program can be lacking in two ways, not given (std::nullopt) or given as a path with no
  // file. Both must be noticed before TWBBS is created.
  const auto missing = init_board(dir, {std::nullopt, fake_door, fake_door, fake_door, fake_door});
  ASSERT_TRUE(missing.has_value());
  EXPECT_NE(missing->find("resp is missing"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "TWBBS"));
  EXPECT_TRUE(init_board(dir, {fake_resp, tmp.path() / "nowhere", fake_door, fake_door, fake_door})
                  .has_value());
  EXPECT_FALSE(fs::exists(dir / "TWBBS"));

  ASSERT_EQ(init_board(dir, programs), std::nullopt);
  // Text that init would not write itself makes an overwrite show up in the comparison below.
  std::ofstream(dir / "TWBBS" / "CONFIG.@SC") << "mine";
  const auto again = init_board(dir, programs);
  ASSERT_TRUE(again.has_value());
  EXPECT_NE(again->find("already holds a board"), std::string::npos);
  EXPECT_EQ(read_host_file(dir / "TWBBS" / "CONFIG.@SC"), "mine");

  // A file of the sysop's where init would put one of its own, in a directory that is not yet a
  // board: init stops before writing anything.
  const fs::path other = tmp.path() / "other";
  // Taking the first embedded file keeps the test valid whatever the content is, and its parent
  // directories are made by hand because init has not run here.
  const fs::path own = other / "TWBBS" / fs::path(board_content().front().path);
  fs::create_directories(own.parent_path());
  std::ofstream(own) << "mine";
  const auto clash = init_board(other, programs);
  ASSERT_TRUE(clash.has_value());
  EXPECT_NE(clash->find(own.string()), std::string::npos) << *clash;
  EXPECT_EQ(read_host_file(own), "mine");
  EXPECT_FALSE(fs::exists(other / "TWBBS" / "CONFIG.@SC"));
}

}  // namespace
}  // namespace tw::host
