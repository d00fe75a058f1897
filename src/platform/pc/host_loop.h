#pragma once
// The host loop, the sysop's outer batch file: it starts the program, starts it again when the
// program asks for a restart, and when the program has exited and GO.BAT is in the current
// directory, runs GO.BAT through the command interpreter and starts the program again.

#include <functional>

namespace tw::platform {

class Pc;

struct ProgramEnd {
  enum class Kind { kRestart, kExit };
  Kind kind = Kind::kExit;
  int status = 0;  // the exit status when the program exits
  static ProgramEnd restart() { return {Kind::kRestart, 0}; }
  static ProgramEnd exit(int status) { return {Kind::kExit, status}; }
};

using Program = std::function<ProgramEnd(Pc&)>;

class HostLoop {
 public:
  // Returns the program's exit status once it exits with no GO.BAT to run.
  int run(Pc& pc, const Program& program);
};

}  // namespace tw::platform
