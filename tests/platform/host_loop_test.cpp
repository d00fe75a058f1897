// The host loop: restarts after each call, GO.BAT only after the program left for a door, the
// exit status at the end.
#include "platform/pc/host_loop.h"

#include <gtest/gtest.h>

#include "support/test_pc.h"

namespace tw::platform {
namespace {

using testing::TestPc;

constexpr const char* kGoBat = "C:\\TWBBS\\GO.BAT";
constexpr const char* kUnload = "C:\\TWBBS\\BATCH\\UNLOAD.@SC";

TEST(HostLoop, AnExitEndsTheLoopAndAGoBatLeftOnTheDiskNeverRuns) {
  // A stale GO.BAT beside a stale UNLOAD.@SC: the sysop's Q must still stop the board.
  TestPc pc;
  pc.write_file(kGoBat, "door\r\n");
  pc.write_file(kUnload, "1");
  int runs = 0;
  const ProgramEnd end = HostLoop().run(pc.pc(), [&](Pc&) {
    ++runs;
    return runs < 3 ? ProgramEnd::restart() : ProgramEnd::exit(3, "the reason");
  });
  EXPECT_EQ(end.status, 3);
  EXPECT_EQ(end.reason, "the reason");
  EXPECT_EQ(runs, 3);
  EXPECT_TRUE(pc.launcher()->runs().empty());
}

TEST(HostLoop, LeavingForADoorRunsGoBatOnTheLineAndStartsTheProgramAgain) {
  TestPc pc;
  pc.write_file("C:\\TWBBS\\BATCH\\README", "");
  ASSERT_TRUE(pc.dos().change_directory("\\TWBBS"));
  pc.write_file("C:\\DOORS\\GAME.EXE", "");
  std::vector<std::string> seen;
  int runs = 0;
  const ProgramEnd end = HostLoop().run(pc.pc(), [&](Pc&) -> ProgramEnd {
    ++runs;
    seen.push_back(pc.dos().current_path());
    if (runs == 1) {  // leaves for a door whose batch file forgets BBS.BAT and the way back
      pc.write_file(kGoBat, "@echo off\r\ncd \\DOORS\r\ngame 1\r\n");
      pc.write_file(kUnload, "state");
      return ProgramEnd::left_for_door(kGoBat, kUnload, 600);
    }
    if (runs == 2) {  // the reload road; this time the program removed its files itself
      pc.dos().kill(kGoBat);
      pc.dos().kill(kUnload);
      return ProgramEnd::left_for_door(kGoBat, kUnload, 0);
    }
    return ProgramEnd::exit(9);
  });
  EXPECT_EQ(end.status, 9);
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(seen, std::vector<std::string>(3, "C:\\TWBBS")) << "the directory is put back";
  const auto& children = pc.launcher()->runs();
  ASSERT_EQ(children.size(), 1u) << "without its GO.BAT and UNLOAD.@SC nothing runs";
  EXPECT_EQ(children[0].argv,
            (std::vector<std::string>{(pc.drive_c() / "DOORS" / "GAME.EXE").string(), "1"}));
  EXPECT_EQ(children[0].terminal, ChildTerminal::kLine);
  ASSERT_TRUE(children[0].end_by_ms.has_value());
  EXPECT_EQ(*children[0].end_by_ms, pc.clock().monotonic_ms() + 600'000);
}

TEST(HostLoop, AGoBatThatFailsHalfwayStillBringsTheBoardBack) {
  // A run-time error inside GO.BAT (here: no line to lend its door) is GO.BAT's failure; the
  // outer loop starts the board again instead of ending the host.
  TestPc pc;
  pc.write_file("C:\\TWBBS\\BATCH\\README", "");
  ASSERT_TRUE(pc.dos().change_directory("\\TWBBS"));
  pc.write_file("C:\\TWBBS\\DOOR.EXE", "");
  pc.launcher()->on("DOOR", [](const ChildSpec&) -> ChildResult {
    throw RuntimeError(ErrorNumber::kDeviceUnavailable, "no pseudo-terminal for the line");
  });
  int runs = 0;
  ProgramEnd end;
  EXPECT_NO_THROW(end = HostLoop().run(pc.pc(), [&](Pc&) {
    if (++runs == 1) {
      pc.write_file(kGoBat, "door\r\n");
      pc.write_file(kUnload, "state");
      return ProgramEnd::left_for_door(kGoBat, kUnload, 0);
    }
    return ProgramEnd::exit(4);
  }));
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(end.status, 4);
  ASSERT_EQ(pc.launcher()->runs().size(), 1u);
  EXPECT_FALSE(pc.launcher()->runs()[0].end_by_ms.has_value()) << "no time limit";
}

}  // namespace
}  // namespace tw::platform
