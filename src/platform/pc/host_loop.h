#pragma once
// The host loop, the sysop's outer batch file: it starts the program, starts it again when the
// program asks for a restart, and when the program has left for a door (or the sysop's DOS drop)
// runs the GO.BAT it wrote on the caller's line and starts the program again, which then takes
// the reload road. Any other exit of the program ends the loop: a GO.BAT left on the disk never
// runs on its own. What the command interpreter says while GO.BAT runs goes to the screen, and
// a failure (a program that is not there) is kept on the PC for the next run to log, and is a
// notice for the sysop.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace tw::platform {

class Pc;

struct ProgramEnd {
  enum class Kind {
    kRestart,     // the end of a call: the program starts again
    kExit,        // the program ends and so does the loop
    kLeftForDoor  // the program saved the call and handed the line to GO.BAT
  };
  Kind kind = Kind::kExit;
  int status = 0;  // the exit status when the program exits
  // Why the program refused to go on, for the sysop (the tarnwick command writes it to standard
  // error once the console has given the terminal back); empty for an ordinary end. A restart
  // with a reason (a call that could not be resumed) tells the sysop through the PC's notices.
  std::string reason;
  // kLeftForDoor: the batch file to run (a DOS path), the state file the program wrote for its
  // return (GO.BAT runs only while it is there), and how long GO.BAT may keep the line, in
  // seconds (0: no limit); a door still running then is hung up.
  std::string go_bat;
  std::string unload;
  int32_t time_limit_seconds = 0;

  static ProgramEnd restart(std::string reason = {}) {
    return {Kind::kRestart, 0, std::move(reason), {}, {}, 0};
  }
  static ProgramEnd exit(int status, std::string reason = {}) {
    return {Kind::kExit, status, std::move(reason), {}, {}, 0};
  }
  static ProgramEnd left_for_door(std::string go_bat, std::string unload, int32_t seconds) {
    return {Kind::kLeftForDoor, 0, {}, std::move(go_bat), std::move(unload), seconds};
  }
};

using Program = std::function<ProgramEnd(Pc&)>;

class HostLoop {
 public:
  // Returns how the program ended once it exits.
  ProgramEnd run(Pc& pc, const Program& program);
};

}  // namespace tw::platform
