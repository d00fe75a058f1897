// The host loop: restarts after each call, GO.BAT after an exit, the exit status at the end.
#include "platform/pc/host_loop.h"

#include <gtest/gtest.h>

#include "support/test_pc.h"

namespace tw::platform {
namespace {

using testing::TestPc;

TEST(HostLoop, RestartsUntilTheProgramExitsAndReturnsItsStatus) {
  TestPc pc;
  pc.write_file("\\TWBBS\\GO.BAT", "door\r\n");  // not in the current directory: not run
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

TEST(HostLoop, AnExitThatLeavesGoBatRunsItOnTheLineAndStartsTheProgramAgain) {
  TestPc pc;
  ASSERT_TRUE(pc.dos().change_directory("\\"));
  std::vector<std::string> seen;
  int runs = 0;
  const ProgramEnd end = HostLoop().run(pc.pc(), [&](Pc&) {
    ++runs;
    if (runs == 1) {  // leaves for a door
      pc.write_file("GO.BAT", "@echo off\r\ncd \\DOORS\r\ngame 1\r\nC:\r\ncd \\\r\nBBS.BAT\r\n");
      pc.write_file("\\DOORS\\GAME.EXE", "");
      return ProgramEnd::exit(0);
    }
    if (runs == 2) {  // the reload road: the door's batch file ran; it may forget BBS.BAT
      seen.push_back(pc.file_exists("GO.BAT") ? "GO.BAT left" : "no GO.BAT");
      pc.write_file("GO.BAT", "other\r\n");
      return ProgramEnd::exit(0);
    }
    pc.dos().delete_if_present("GO.BAT");
    return ProgramEnd::exit(9);
  });
  EXPECT_EQ(end.status, 9);
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(seen, std::vector<std::string>{"GO.BAT left"});  // the loop deletes nothing
  const auto& children = pc.launcher()->runs();
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].argv,
            (std::vector<std::string>{(pc.drive_c() / "DOORS" / "GAME.EXE").string(), "1"}));
  EXPECT_EQ(children[0].working_directory, pc.drive_c() / "DOORS");
  EXPECT_EQ(children[0].terminal, ChildTerminal::kLine);
  EXPECT_EQ(children[1].argv, std::vector<std::string>{"other"});
}

TEST(HostLoop, AGoBatThatFailsHalfwayStillBringsTheBoardBack) {
  // A run-time error inside GO.BAT (here: no line to lend its door) is GO.BAT's failure; the
  // outer loop starts the board again instead of ending the host.
  TestPc pc;
  ASSERT_TRUE(pc.dos().change_directory("\\"));
  pc.write_file("DOOR.EXE", "");
  pc.launcher()->on("DOOR", [](const ChildSpec&) -> ChildResult {
    throw RuntimeError(ErrorNumber::kDeviceUnavailable, "no pseudo-terminal for the line");
  });
  int runs = 0;
  ProgramEnd end;
  EXPECT_NO_THROW(end = HostLoop().run(pc.pc(), [&](Pc&) {
    if (++runs == 1) {
      pc.write_file("GO.BAT", "door\r\n");
      return ProgramEnd::exit(0);
    }
    pc.dos().delete_if_present("GO.BAT");
    return ProgramEnd::exit(4);
  }));
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(end.status, 4);
}

}  // namespace
}  // namespace tw::platform
