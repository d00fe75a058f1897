#pragma once
// The host loop, the sysop's outer batch file: it starts the program, starts it again when the
// program asks for a restart, and when the program has exited and GO.BAT is in the current
// directory, runs GO.BAT through the command interpreter and starts the program again.

#include <functional>
#include <string>
#include <utility>

namespace tw::platform {

class Pc;

struct ProgramEnd {
  enum class Kind { kRestart, kExit };
  Kind kind = Kind::kExit;
  int status = 0;  // the exit status when the program exits
  // Why the program refused to go on, for the sysop (the tarnwick command writes it to standard
  // error once the console has given the terminal back); empty for an ordinary end.
  std::string reason;
  static ProgramEnd restart() { return {Kind::kRestart, 0, {}}; }
  static ProgramEnd exit(int status, std::string reason = {}) {
    return {Kind::kExit, status, std::move(reason)};
  }
};

using Program = std::function<ProgramEnd(Pc&)>;

class HostLoop {
 public:
  // Returns how the program ended once it exits with no GO.BAT to run.
  ProgramEnd run(Pc& pc, const Program& program);
};

}  // namespace tw::platform
