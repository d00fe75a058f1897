#pragma once
// One run of the command interpreter: the batch files being run (a stack for CALL), the echo
// state, where built-in commands write, and the result so far. CommandInterpreter makes one per
// run_line / run_batch.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/child/child_launcher.h"
#include "platform/dos/dos_files.h"
#include "platform/shell/command_interpreter.h"
#include "platform/shell/command_line.h"

namespace tw::platform {

// Where a command's standard output goes.
struct CommandOutput {
  enum class Kind : uint8_t { kConsole, kNull, kFile };
  Kind kind = Kind::kConsole;
  std::filesystem::path file;
  bool append = false;
};

// The redirections in force for one command (its own, or its batch file's).
struct Redirection {
  CommandOutput output;
  std::optional<std::filesystem::path> input;
};

// A batch file being run.
struct BatchFrame {
  std::vector<std::string> parameters;  // %0 (the name as given), %1 ...
  size_t shift = 0;
  std::vector<std::string> lines;
  size_t next = 0;
  Redirection redirection;
};

class CommandSession {
 public:
  static constexpr int kMaxCallDepth = 32;
  static constexpr uint16_t kNotFound = 127;  // a program that cannot be found or started
  static constexpr uint16_t kFailed = 1;      // a command or batch file that failed

  CommandSession(DosFileSystem& dos, ChildLauncher& launcher,
                 std::map<std::string, std::string>& variables,
                 const std::function<void(std::string_view)>& write, ChildTerminal terminal)
      : dos_(dos), launcher_(launcher), variables_(variables), write_(write), terminal_(terminal) {}

  CommandResult run_line(std::string_view line);
  CommandResult run_batch(std::string_view dos_path, const std::vector<std::string>& args);
  // The time by which every program this session starts is hung up (see ChildSpec::end_by_ms).
  void set_end_by(std::optional<int64_t> end_by_ms) { end_by_ms_ = end_by_ms; }

 private:
  // What a command asks of the batch file running it.
  enum class Flow : uint8_t { kNext, kStop };

  CommandResult finish();
  // Runs a batch file to its end; a batch file named without CALL replaces the frame.
  void run_frame(BatchFrame frame);
  Flow run_batch_line(BatchFrame& frame);
  Flow execute(std::string_view text, BatchFrame* frame);
  Flow execute_if(std::string_view rest, BatchFrame* frame);
  Flow execute_goto(std::string_view rest, BatchFrame* frame);
  Flow execute_call(const ParsedCommand& command, const Redirection& redirection,
                    BatchFrame* frame);
  Flow run_external(const ParsedCommand& command, const Redirection& redirection, BatchFrame* frame,
                    bool via_call);
  // Built-in commands (command_builtins.cpp); false when `name` is none of them.
  bool run_builtin(const std::string& name, const ParsedCommand& command,
                   const Redirection& redirection, BatchFrame* frame, Flow& flow);
  void set_variable(std::string_view assignment, const CommandOutput& out);
  void change_directory(const ParsedCommand& command, const CommandOutput& out);
  void copy(const ParsedCommand& command, const CommandOutput& out);
  void remove_files(const ParsedCommand& command, const CommandOutput& out);
  void directory(const ParsedCommand& command, const CommandOutput& out, bool make);

  // Programs (command_programs.cpp).
  struct Found {
    enum class Kind : uint8_t { kNone, kBatch, kProgram };
    Kind kind = Kind::kNone;
    std::string dos_path;  // a batch file as DOS knows it
    std::string program;   // argv[0] for a program
  };
  [[nodiscard]] Found find_command(const std::string& name) const;
  [[nodiscard]] std::string translate_argument(const std::string& argument) const;
  void run_program(const std::string& program, const ParsedCommand& command,
                   const Redirection& redirection);

  // Redirections: the command's own over those of its batch file; nullopt (after a message)
  // when a file cannot be used.
  [[nodiscard]] std::optional<Redirection> redirection_for(const ParsedCommand& command,
                                                           const BatchFrame* frame);
  void emit(const CommandOutput& out, std::string_view text);
  // A message of the interpreter: to the console writer and into the result.
  // command: the command the message is about, if any.
  void report(std::string_view message, uint16_t exit_code, std::string_view command = {});
  [[nodiscard]] std::string prompt() const;

  DosFileSystem& dos_;
  ChildLauncher& launcher_;
  std::map<std::string, std::string>& variables_;
  const std::function<void(std::string_view)>& write_;
  ChildTerminal terminal_;
  std::optional<int64_t> end_by_ms_;
  bool echo_ = true;
  int depth_ = 0;
  bool stopped_ = false;  // BBS, EXIT or a fatal batch error ends every batch file
  CommandResult result_;
};

}  // namespace tw::platform
