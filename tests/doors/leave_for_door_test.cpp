// Leaving for a door and coming back: the files written on the way out, a way out that cannot be
// written, a run killed on its way, and the whole round trip through the host loop, a caller
// hanging up inside the door included.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "board/board.h"
#include "board/store_access.h"
#include "board/unload_record.h"
#include "doors/door_fixture.h"
#include "doors/drop_files.h"
#include "doors/leave_for_door.h"
#include "lifecycle/start_up.h"
#include "store/users/user_file.h"
#include "support/crash_points.h"

namespace tw::testing {
namespace {

// Drives the board out to a door program and back, and checks the files, call log and user record
// left behind. The fixture sets up one door; a scripted caller picks it from the menu, the board
// writes its files with GO.BAT last, and a handler registered with the launcher plays the door
// before the board starts again and picks up the call. Two tests skip the dialogue and call
// DropFileWriter directly: one to look at the time limit, the other to kill the writing at each
// change in turn and load a second board from the same disk.
constexpr const char* kHuntBatch = "C:\\DOORS\\HUNT.BAT";

// Takes a path on the host, as the door handler finds it in its arguments, not a DOS path. Binary
// mode keeps the carriage returns that the test compares; a file that cannot be opened gives an
// empty string.
std::string slurp(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

class LeaveForDoorTest : public DoorBoardTest {
 protected:
  LeaveForDoorTest() {
    store::DoorRecord hunt = door("Number Hunt", kHuntBatch);
    hunt.drop_file = static_cast<int16_t>(store::DropFileType::kDoorSys);
    set_doors({hunt});
    b.test_pc().write_file(kHuntBatch,
                           "@echo off\r\ncd \\DOORS\r\nHUNT C:\\TWBBS\\DOOR.SYS\r\nC:\r\n"
                           "cd \\TWBBS\r\nBBS.BAT\r\n");
    b.test_pc().write_file("C:\\DOORS\\HUNT.EXE", "");
    b.edit_config([](store::BoardConfig& c) { c.time_limits.fill(60); });
  }
  std::string call_log() { return b.test_pc().read_file("C:\\TWBBS\\DATA\\CALLLOG.@SC"); }
  // R, door 1, from the main menu; what comes between the prompt and the choice.
  void run_door(Dialogue& d, const std::function<void()>& before_choosing = {}) {
    ASSERT_TRUE(at_main_menu(d));
    keys(d, "R");
    ASSERT_TRUE(d.expect("Enter door number [1-1], (?), (Q)uit: "));
    if (before_choosing) before_choosing();
    keys(d, "1\r");
  }
};

TEST_F(LeaveForDoorTest, TheCallerRunsADoorOnTheLineAndComesBackToTheMainMenu) {
  std::vector<std::string> door_saw;
  // The handler must return a result, so it cannot use ASSERT; it notes what it sees and the test
  // compares the notes later. They are captured by reference and declared ahead of the dialogue,
  // so they outlive it.
  b.test_pc().launcher()->on("HUNT", [&](const platform::ChildSpec& child) {
    // Two arguments are the program and the path of its drop file. The first six characters,
    // "COM1:" and a carriage return, are enough to show that DOOR.SYS was there to read while the
    // door ran.
    door_saw.push_back(child.argv.size() == 2 ? slurp(child.argv[1]).substr(0, 6) : "no file");
    door_saw.push_back(child.terminal == platform::ChildTerminal::kLine ? "line" : "not the line");
    door_saw.push_back(child.end_by_ms ? "time limit" : "no time limit");
    door_saw.push_back(b.port().is_open() ? "port open" : "port closed");
    return platform::ChildResult{0, true};
  });
  Dialogue& d = start(2, true, true);
  run_door(d);
  ASSERT_TRUE(d.expect(" \xC4Reloading user info.\xC4 "));
  ASSERT_TRUE(d.expect(" Now Back To Tarnwick BBS "));
  ASSERT_TRUE(at_main_menu(d));
  // Comparing the whole vector also proves that the door ran once, since a second run would add
  // four more entries. The port must be closed by then so that the door can have the line.
  EXPECT_EQ(door_saw, (std::vector<std::string>{"COM1:\r", "line", "time limit", "port closed"}));
  // The way back uses up these files. A GO.BAT left lying here would be taken for another way back
  // at a later start.
  for (const char* gone : {kGoBat, kUnloadFile, "C:\\TWBBS\\DOOR.SYS"})
    EXPECT_FALSE(b.test_pc().file_exists(gone)) << gone;
  EXPECT_TRUE(b.port().is_open());

  keys(d, "OY");
  ASSERT_TRUE(d.expect("Modem - COM1"));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(b.runs(), 3) << "the way out, the way back, the next wait for a call";
  EXPECT_EQ(b.last_end()->kind, platform::ProgramEnd::Kind::kExit) << "Q stops the board";
  const std::string log = call_log();
  EXPECT_NE(log.find("M,"), std::string::npos) << "the activity from before the door";
  EXPECT_NE(log.find("Ran Door --> Number Hunt"), std::string::npos) << log;
  EXPECT_EQ(b.user(2).calls, 6) << "one call, counted once";
  EXPECT_FALSE(b.test_pc().file_exists(kGoBat));
}

TEST_F(LeaveForDoorTest, ACallerWhoHangsUpInsideTheDoorIsLoggedAsACarrierLoss) {
  // The carrier drops while the board is not running, so the board can learn of it only on its way
  // back.
  b.test_pc().launcher()->on("HUNT", [&](const platform::ChildSpec&) {
    b.modem().caller_hangs_up();
    return platform::ChildResult{0x100 | 1, true};  // ended by the hang-up's SIGHUP
  });
  Dialogue& d = start(2, true, true);
  run_door(d);
  // The return still runs as far as this message; the board then goes to waiting for a call
  // without the caller typing anything.
  ASSERT_TRUE(d.expect(" Now Back To Tarnwick BBS "));
  ASSERT_TRUE(d.expect("Modem - COM1"));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
  const std::string log = call_log();
  EXPECT_NE(log.find("Ran Door --> Number Hunt"), std::string::npos) << log;
  EXPECT_NE(log.find("Drop carrier!"), std::string::npos) << log;
  EXPECT_EQ(b.user(2).calls, 6);
}

TEST_F(LeaveForDoorTest, ADoorThatCannotBeWrittenIsOutOfServiceAndLeavesNothing) {
  std::string long_batch;
  // Each line is 50 characters and a line end, 52 bytes, so the batch file takes 40 * 52 = 2080
  // bytes. GO.BAT holds the same text and so cannot fit in the 1500 bytes allowed below.
  for (int line = 0; line < 40; ++line)
    long_batch += "rem  a long comment of fifty bytes or so, each one\r\n";
  b.test_pc().write_file(kHuntBatch, long_batch);
  Dialogue& d = start(2, false);
  // Room for the counters, the drop file and UNLOAD.@SC, not for GO.BAT, written last.
  run_door(d, [this] { b.pc().dos().limit_free_space('C', 1500); });
  ASSERT_TRUE(d.expect("Unloading BBS .. "));
  ASSERT_TRUE(d.expect("That door is out of service for now."));
  // The failure is not the end of the call: the caller is back at the door prompt.
  ASSERT_TRUE(d.expect("Enter door number [1-1], (?), (Q)uit: "));
  // Files that were written before the disk filled up must be taken back as well, or a later start
  // could find half a way back.
  for (const char* gone : {kGoBat, kUnloadFile, "C:\\TWBBS\\DOOR.SYS", "C:\\TWBBS\\CHAIN.TXT"})
    EXPECT_FALSE(b.test_pc().file_exists(gone)) << gone;
  // Lifts the limit so that the rest of the session can write to the disk again.
  b.pc().dos().limit_free_space('C', std::nullopt);
  d.type("Q");
  ASSERT_TRUE(at_main_menu(d));
}

TEST_F(LeaveForDoorTest, ASysopWithNoTimeLeftTodayIsNotThrownOutOfTheDoor) {
  store::UserRecord sysop = b.user(1);
  sysop.seconds_today = 32000;  // more than the day's allowance used already
  board::Board board(b.pc(), b.port());
  lifecycle::set_start_paths(board);
  ASSERT_EQ(lifecycle::load_board(board), lifecycle::LoadResult::kLoaded);
  board.call.account_number = 1;
  board.user = sysop;
  EXPECT_EQ(doors::door_seconds_left(board), doors::kUnlimitedSeconds);
  b.test_pc().write_file("C:\\DOORS\\SYS.BAT", "door\r\n");
  ASSERT_EQ(doors::DropFileWriter(board, "C:\\DOORS\\SYS.BAT", store::DropFileType::kDoorSys),
            doors::DoorLeave::kLeft);
  EXPECT_EQ(board.departure->time_limit_seconds, 0) << "no time limit";
  const std::string door_sys = b.test_pc().read_file("C:\\TWBBS\\DOOR.SYS");
  EXPECT_NE(door_sys.find("\r\n31999\r\n533\r\n"), std::string::npos) << door_sys;
}

// The way out killed at each change to a file. The next start then finds either no way back
// (a normal start, which removes what drop files there are) or a whole one: GO.BAT, which is
// written last, only beside an UNLOAD.@SC that reads; the caller's record whole throughout; and
// no temporary file of a rewrite the kill cut short.
TEST(LeaveForDoorKilled, GoBatOnlyWithAWholeUnloadFile) {
  int points = 0;
  for (int n = 1;; ++n) {
    TestBoard tb;
    tb.add_user(make_user("THE SYSOP", "SECRET", 99));
    const store::UserRecord john = make_user("JOHN SMITH", "PW", 30);
    tb.add_user(john);
    tb.test_pc().write_file(kHuntBatch, "door\r\n");
    board::Board board(tb.pc(), tb.port());
    lifecycle::set_start_paths(board);
    ASSERT_EQ(lifecycle::load_board(board), lifecycle::LoadResult::kLoaded);
    board.call.account_number = 2;
    board::read_user(board, 2, board.user);
    board.activity.append("M");
    const bool killed = run_killed_at_change(n, [&board] {
      (void)doors::DropFileWriter(board, kHuntBatch, store::DropFileType::kDoorSys);
    });

    board::Board next(tb.pc(), tb.port());
    lifecycle::set_start_paths(next);
    ASSERT_EQ(lifecycle::load_board(next), lifecycle::LoadResult::kLoaded) << "killed at " << n;
    EXPECT_EQ(board::read_user(next, 2), john) << "killed at " << n;
    // Nor is a rewrite's temporary file left anywhere the way out writes.
    for (const char* dir : {"TWBBS", "TWBBS/BATCH", "TWBBS/DATA"}) {
      for (const auto& entry : std::filesystem::directory_iterator(tb.test_pc().drive_c() / dir)) {
        EXPECT_FALSE(std::regex_search(entry.path().filename().string(), std::regex("\\.tw\\d")))
            << entry.path() << " left, killed at " << n;
      }
    }
    const bool unload = tb.test_pc().file_exists(kUnloadFile);
    if (tb.test_pc().file_exists(kGoBat)) {
      ASSERT_TRUE(unload) << "GO.BAT without UNLOAD.@SC, killed at " << n;
      EXPECT_EQ(tb.test_pc().read_file(kGoBat), "door\r\n");
    }
    if (unload) {
      const board::UnloadRecord r = board::parse_unload_record(tb.test_pc().read_file(kUnloadFile));
      EXPECT_EQ(r.account_number, 2) << "killed at " << n;
    }
    if (!killed) {
      EXPECT_TRUE(unload);
      break;
    }
    ++points;
  }
  EXPECT_GE(points, 5) << "counters, user record, drop file, UNLOAD.@SC and GO.BAT";
}

}  // namespace
}  // namespace tw::testing
