// tarnwick check on boards a crash or a bad hand left damaged: it reports store by store, never
// writes without --repair, and --repair mends with the stores' own repairs.

#include "host/board_check.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "board/unload_record.h"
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
    EXPECT_EQ(init_board(board, BoardPrograms{tmp.path() / "resp", door, door, door, door}),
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
      {"TWBBS/BATCH/UNLOAD.@SC", "1,0,0,0,0,0,0,0\r\n"},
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

// What a call out at a door left: a sound UNLOAD.@SC is a call the next start resumes, one that
// names no account goes as the start-up would drop it; and an upload a kill cut short leaves its
// landing directory, which goes once its helper is gone.
TEST_F(Check, ACallOutAtADoorAndAnUploadCutShort) {
  ASSERT_EQ(check(true), 0) << out.str() << errors.str();
  board::UnloadRecord call;
  call.account_number = 1;
  call.logon_stamp = "08-05-1992 15:07";
  call.activity = std::string(1, board::ActivityLog::kEndMarker);
  const std::string resumable = board::format_unload_record(call);
  call.account_number = 2;  // the board has one account
  write("TWBBS/BATCH/UNLOAD.@SC", board::format_unload_record(call));
  write("TWBBS/GO.BAT", "@echo off\r\n");
  const fs::path landing = board / "TWBBS/FILES/.xfer-landing-999999998-x1Yz";
  fs::create_directories(landing);
  write("TWBBS/FILES/.xfer-landing-999999998-x1Yz/PART.ZIP", "partial");
  const fs::path before = copy();

  EXPECT_EQ(check(false), 1) << out.str();
  EXPECT_NE(out.str().find("UNLOAD.@SC cannot be resumed (it names account 2), removed"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("GO.BAT left by a run"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("DAMAGED  upload landings"), std::string::npos) << out.str();
  EXPECT_EQ(differences(before, board), std::vector<std::string>{});

  EXPECT_EQ(check(true), 0) << out.str();
  EXPECT_FALSE(fs::exists(landing));
  EXPECT_FALSE(fs::exists(board / "TWBBS/BATCH/UNLOAD.@SC"));

  write("TWBBS/BATCH/UNLOAD.@SC", resumable);
  write("TWBBS/GO.BAT", "@echo off\r\n");
  EXPECT_EQ(check(false), 0) << out.str();
  EXPECT_NE(out.str().find("a call of account 1 is out at a door"), std::string::npos) << out.str();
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
