// The sysop's outer batch file: run the program, run it again after each call, and after the
// program left for a door run GO.BAT on the caller's line and start the program again, which
// takes the reload road.
#include "platform/pc/host_loop.h"

#include <optional>

#include "platform/core/runtime_error.h"
#include "platform/pc/pc.h"

namespace tw::platform {

namespace {

// A path the program named but the drive cannot hold counts as missing.
bool present(DosFileSystem& dos, const std::string& path) {
  try {
    return !path.empty() && dos.file_size(path) > 0;
  } catch (const RuntimeError&) {
    return false;
  }
}

// What the loop does after the program left for a door: runs GO.BAT on the caller's line (when
// it and the state file are both there) with the time limit, and puts the current drive and
// directory back as they were, whatever GO.BAT did.
void run_door_batch(Pc& pc, const ProgramEnd& end) {
  DosFileSystem& dos = pc.dos();
  if (!present(dos, end.go_bat) || !present(dos, end.unload)) return;
  const char drive = dos.current_drive();
  const std::string directory = dos.current_directory(drive);
  std::optional<int64_t> end_by;
  if (end.time_limit_seconds > 0) {
    end_by = pc.clock().monotonic_ms() + int64_t{end.time_limit_seconds} * 1000;
  }
  // Whatever GO.BAT does, the board comes back: its BBS.BAT only says so early, and a run-time
  // error inside it ends GO.BAT, not the host. GO.BAT is the program's to delete when it reloads.
  CommandInterpreter& command = pc.command();
  const auto board_writer = command.console_writer();
  // While GO.BAT runs the screen is the interpreter's, as DOS's is while a batch file runs.
  command.set_console_writer([&pc](std::string_view text) { pc.screen().print(text); });
  CommandResult result;
  try {
    result = command.run_batch(end.go_bat, {}, ChildTerminal::kLine, end_by);
  } catch (const RuntimeError& e) {
    result.error = e.what();
  }
  command.set_console_writer(board_writer);
  if (!result.error.empty()) {
    std::string failure = result.error;
    if (!result.failed_command.empty()) failure += " (" + result.failed_command + ")";
    pc.notice("GO.BAT: " + failure);
    pc.set_door_batch_failure(std::move(failure));
  }
  try {
    dos.set_current_drive(drive);
    (void)dos.change_directory(directory);
  } catch (const RuntimeError&) {
  }
}

}  // namespace

ProgramEnd HostLoop::run(Pc& pc, const Program& program) {
  for (;;) {
    ProgramEnd end = program(pc);
    switch (end.kind) {
      case ProgramEnd::Kind::kRestart:
        if (!end.reason.empty()) pc.notice(end.reason);
        break;
      case ProgramEnd::Kind::kExit:
        return end;
      case ProgramEnd::Kind::kLeftForDoor:
        run_door_batch(pc, end);
        break;
    }
  }
}

}  // namespace tw::platform
