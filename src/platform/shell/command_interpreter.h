#pragma once
// The command interpreter: DOS command lines and .BAT files, as the board and the sysop's batch
// files use them. Built in: @echo off, echo, rem, drive changes (C:), cd, %0-%9, set and %NAME%,
// if [not] exist, if [not] errorlevel n, goto and :labels, call, and the redirections >, >> and <
// with NUL. Any other command is a host program found in the current directory or on PATH and
// started by execvp with an argument vector; DOS paths among its arguments become host paths.
// Its exit code becomes the DOS last exit code. No shell stands between a command and the host:
// an argument holding ; $(...) ` & or | reaches the program as one literal argument.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/child/child_launcher.h"
#include "platform/dos/dos_files.h"

namespace tw::platform {

struct CommandResult {
  int exit_code = 0;           // the last command's return code (non-zero for an error)
  bool restart_board = false;  // the batch file ran BBS / BBS.BAT: start the board again
  std::string error;           // a clear message for a bad batch file or a missing program
  std::string failed_command;  // the command that error is about, when it names one
};

class CommandInterpreter {
 public:
  CommandInterpreter(DosFileSystem& dos, ChildLauncher& launcher);

  // Runs one command line; a line naming a .BAT file runs that batch file. Children talk to
  // the given terminal unless redirected.
  CommandResult run_line(std::string_view line, ChildTerminal terminal = ChildTerminal::kNone);
  // Runs a batch file with arguments %1..%9. With end_by_ms (the PC clock's monotonic time),
  // a program still running then is hung up, and so is every program it starts later.
  CommandResult run_batch(std::string_view dos_path, const std::vector<std::string>& args,
                          ChildTerminal terminal = ChildTerminal::kNone,
                          std::optional<int64_t> end_by_ms = std::nullopt);

  // SET variables (names upper case), passed to children in their environment.
  [[nodiscard]] const std::map<std::string, std::string>& variables() const { return variables_; }
  void set_variable(std::string name, std::string value);

  // Text the interpreter writes itself (echo, error messages) goes here.
  void set_console_writer(std::function<void(std::string_view)> writer) {
    write_ = std::move(writer);
  }
  [[nodiscard]] const std::function<void(std::string_view)>& console_writer() const {
    return write_;
  }

 private:
  DosFileSystem& dos_;
  ChildLauncher& launcher_;
  std::map<std::string, std::string> variables_;
  std::function<void(std::string_view)> write_;
};

}  // namespace tw::platform
