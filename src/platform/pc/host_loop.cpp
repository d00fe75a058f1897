// The sysop's outer batch file: run the program, run it again after each call, and after an exit
// that left GO.BAT behind (a door, the DOS drop) run GO.BAT on the caller's line and start the
// program again, which takes the reload road.
#include "platform/pc/host_loop.h"

#include "platform/core/runtime_error.h"
#include "platform/pc/pc.h"

namespace tw::platform {

ProgramEnd HostLoop::run(Pc& pc, const Program& program) {
  for (;;) {
    ProgramEnd end = program(pc);
    if (end.kind == ProgramEnd::Kind::kRestart) continue;
    if (pc.dos().file_size("GO.BAT") == 0) return end;
    // Whatever GO.BAT does, the board comes back: its own BBS.BAT only says so early, and a
    // run-time error inside it ends GO.BAT, not the host. GO.BAT is the program's to delete when
    // it reloads.
    try {
      (void)pc.command().run_batch("GO.BAT", {}, ChildTerminal::kLine);
    } catch (const RuntimeError&) {
    }
  }
}

}  // namespace tw::platform
