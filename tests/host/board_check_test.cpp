// tarnwick check on boards a crash or a bad hand left damaged: it reports store by store, never
// writes without --repair, and --repair mends with the stores' own repairs.

#include "host/board_check.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "host/board_init.h"
#include "host/board_snapshot.h"
#include "support/test_pc.h"

namespace tw::host {
namespace {

namespace fs = std::filesystem;

struct Check : ::testing::Test {
  Check() {
    std::ofstream(tmp.path() / "resp", std::ios::binary) << std::string(25000, 'R');
    std::ofstream(tmp.path() / "door", std::ios::binary) << "door";
    const fs::path door = tmp.path() / "door";
    EXPECT_EQ(init_board(board, BoardPrograms{tmp.path() / "resp", door, door, door}),
              std::nullopt);
    // A sysop's account, so that the user file and the mail file are in play.
    write("TWBBS/DATA/USERS.@SC", std::string(1536, ' '));
  }
  void write(const std::string& relative, const std::string& bytes) {
    std::ofstream(board / relative, std::ios::binary) << bytes;
  }
  int check(bool repair) {
    out.str("");
    errors.str("");
    return check_board(board, repair, out, errors);
  }
  // A copy of the board to compare with after a check.
  fs::path copy() {
    const fs::path to = tmp.path() / "before";
    fs::remove_all(to);
    EXPECT_EQ(copy_board(board, to), std::nullopt);
    return to;
  }

  testing::TempDir tmp;
  fs::path board = tmp.path() / "board";
  std::ostringstream out;
  std::ostringstream errors;
};

TEST_F(Check, ReportsDamageWithoutWritingAndRepairMendsIt) {
  ASSERT_EQ(check(true), 0) << out.str() << errors.str();  // the stores made once
  write("TWBBS/GO.BAT", "@echo off\r\n");
  write("TWBBS/DATA/ALPHAUSR.@SC", "garbage");
  const fs::path before = copy();

  EXPECT_EQ(check(false), 1) << out.str();
  EXPECT_NE(out.str().find("DAMAGED  users"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("GO.BAT left by a run"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("sound    message base"), std::string::npos) << out.str();
  EXPECT_EQ(differences(before, board), std::vector<std::string>{});

  EXPECT_EQ(check(true), 0) << out.str();
  EXPECT_NE(out.str().find("repaired: removed TWBBS/GO.BAT"), std::string::npos) << out.str();
  EXPECT_EQ(check(false), 0) << out.str();
  EXPECT_NE(out.str().find("The board is sound."), std::string::npos);
}

TEST_F(Check, DamagedFilesAreReportedNeverACrash) {
  ASSERT_EQ(check(true), 0) << out.str() << errors.str();
  const struct {
    const char* file;
    std::string bytes;
  } cases[] = {
      {"TWBBS/BBSDATA.@SC", "\"not counters"},
      {"TWBBS/CONFIG.@SC", std::string(10, '\xff')},
      {"TWBBS/DATA/SUBDATA.@SC", std::string(7, '\0')},
      {"TWBBS/DATA/DIRDATA.@SC", ""},
      {"TWBBS/DATA/DOORDATA.@SC", std::string(100, '\x01')},
      {"TWBBS/MAIL/MAIL.@SC", "12"},
      {"TWBBS/DATA/RESPONSE.@SC", "x"},
  };
  for (const auto& c : cases) {
    const fs::path file = board / c.file;
    std::ifstream in(file, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    write(c.file, c.bytes);
    const fs::path before = copy();
    EXPECT_EQ(check(false), 1) << c.file << "\n" << out.str();
    EXPECT_NE(out.str().find("DAMAGED"), std::string::npos) << c.file << "\n" << out.str();
    EXPECT_EQ(differences(before, board), std::vector<std::string>{}) << c.file;
    write(c.file, kept);
  }
}

TEST_F(Check, RepairRefusesWhileTheBoardRuns) {
  const int lock = lock_board_directory(board);
  ASSERT_GE(lock, 0);
  EXPECT_EQ(check(true), 2);
  EXPECT_NE(errors.str().find("is running"), std::string::npos) << errors.str();
  // A board at a terminal cannot hold its writes for a copy: the plain check says so too.
  EXPECT_EQ(check(false), 2);
  EXPECT_NE(errors.str().find("runs with its console in a terminal"), std::string::npos);
  ::close(lock);
}

}  // namespace
}  // namespace tw::host
