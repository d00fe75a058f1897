// The command interpreter's engine: command lines, batch files with their labels, CALL and the
// transfer of control to a batch file named without CALL, IF and GOTO, and redirections.
#include "platform/shell/command_interpreter.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/dos/dos_path.h"
#include "platform/shell/command_session.h"

namespace tw::platform {

namespace fs = std::filesystem;

// --- CommandInterpreter ---

CommandInterpreter::CommandInterpreter(DosFileSystem& dos, ChildLauncher& launcher)
    : dos_(dos), launcher_(launcher) {}

// Each call gets a session of its own, so a stop or an error ends with it. The exit code stays in
// dos_, where an IF ERRORLEVEL in a later call still finds it.
CommandResult CommandInterpreter::run_line(std::string_view line, ChildTerminal terminal) {
  CommandSession session(dos_, launcher_, variables_, write_, terminal);
  return session.run_line(line);
}

CommandResult CommandInterpreter::run_batch(std::string_view dos_path,
                                            const std::vector<std::string>& args,
                                            ChildTerminal terminal,
                                            std::optional<int64_t> end_by_ms) {
  CommandSession session(dos_, launcher_, variables_, write_, terminal);
  session.set_end_by(end_by_ms);
  return session.run_batch(dos_path, args);
}

// Names are kept in upper case, so path and PATH are one variable, and an empty value removes the
// variable instead of storing it empty.
void CommandInterpreter::set_variable(std::string name, std::string value) {
  name = dos_name::upper(name);
  if (value.empty()) {
    variables_.erase(name);
  } else {
    variables_[name] = std::move(value);
  }
}

// --- CommandSession ---

namespace {

// The lines of a batch file, or nullopt when it cannot be read.
std::optional<std::vector<std::string>> load_batch(DosFileSystem& dos, std::string_view dos_path) {
  // The whole file is read before its first line runs, so GOTO can search it in memory and a batch
  // file that changes itself does not affect the run. A read error halfway gives nullopt too, not
  // part of the lines.
  try {
    DosFile file = dos.open(dos_path, OpenMode::kInput);
    std::vector<std::string> lines;
    while (auto line = file.read_line())
      lines.push_back(std::move(*line));
    return lines;
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
}

bool ends_with_bat(std::string_view name) {
  return name.size() >= 4 && dos_name::equal_ignoring_case(name.substr(name.size() - 4), ".BAT");
}

// The file-name part of a command: what follows the last separator or drive colon.
std::string_view file_name_part(std::string_view name) {
  return dos_name::file_part(name);
}

// CON: the terminal the command runs on, so no redirection at all.
bool is_console_device(std::string_view name) {
  return dos_name::is_device(name) && !dos_name::is_null_device(name) &&
         (dos_name::upper(name.substr(0, 3)) == "CON");
}

}  // namespace

// Keeps the low byte, as DOS does: 259 becomes 3. When nothing in the session set a code, as after
// a lone REM, this is the code an earlier command left in dos_.
CommandResult CommandSession::finish() {
  result_.exit_code = dos_.last_exit_code() & 0xFF;
  return result_;
}

CommandResult CommandSession::run_line(std::string_view line) {
  line = trim(line);
  while (!line.empty() && line.front() == '@')
    line.remove_prefix(1);
  execute(line, nullptr);
  return finish();
}

// The name is tried as given and then with .BAT added, unless it has that ending: GO finds GO.BAT,
// but a missing GO.BAT is not looked for as GO.BAT.BAT. Parameter 0 is the name as the caller
// wrote it, and messages use it to name the batch file.
CommandResult CommandSession::run_batch(std::string_view dos_path,
                                        const std::vector<std::string>& args) {
  std::string path(trim(dos_path));
  auto host = dos_.try_resolve(path);
  std::error_code ec;
  if ((!host || !fs::is_regular_file(*host, ec)) && !ends_with_bat(path)) {
    path += ".BAT";
    host = dos_.try_resolve(path);
  }
  std::optional<std::vector<std::string>> lines;
  if (host && fs::is_regular_file(*host, ec)) lines = load_batch(dos_, path);
  if (!lines) {
    report("Batch file missing: " + std::string(dos_path), kFailed);
    return finish();
  }
  BatchFrame frame;
  frame.parameters.push_back(std::string(dos_path));
  frame.parameters.insert(frame.parameters.end(), args.begin(), args.end());
  frame.lines = std::move(*lines);
  run_frame(std::move(frame));
  return finish();
}

// Runs one batch file until its lines run out or something stops it. Nesting too deeply sets
// stopped_, so the outer frames end as well instead of carrying on after the failed CALL.
void CommandSession::run_frame(BatchFrame frame) {
  if (depth_ >= kMaxCallDepth) {
    report("Batch files nested too deeply: more than " + std::to_string(kMaxCallDepth) +
               " levels of CALL at " + frame.parameters.front(),
           kFailed);
    stopped_ = true;
    return;
  }
  ++depth_;
  // The frame is read afresh on each pass, because GOTO moves frame.next and a batch file named
  // without CALL replaces the whole frame; such a hand-over goes on in this loop and uses no
  // depth.
  while (!stopped_ && frame.next < frame.lines.size()) {
    if (run_batch_line(frame) == Flow::kStop) break;
  }
  --depth_;
}

CommandSession::Flow CommandSession::run_batch_line(BatchFrame& frame) {
  // next moves on before the line runs, so the position a GOTO sets is not changed afterwards.
  std::string_view view = trim(frame.lines[frame.next++]);
  bool quiet = false;
  while (!view.empty() && view.front() == '@') {
    quiet = true;
    view = trim(view.substr(1));
  }
  if (view.empty() || view.front() == ':') return Flow::kNext;  // nothing, or a label
  std::vector<std::string> parameters;
  for (size_t i = frame.shift; i < frame.parameters.size(); ++i)
    parameters.push_back(frame.parameters[i]);
  // The command needs its own copy of the text: it may replace the frame, and the lines that view
  // points into go with it.
  const std::string line = expand_batch_line(view, parameters, variables_);
  if (echo_ && !quiet && write_) write_(prompt() + line + "\r\n");
  return execute(line, &frame);
}

CommandSession::Flow CommandSession::execute(std::string_view text, BatchFrame* frame) {
  text = trim(text);
  if (text.empty()) return Flow::kNext;
  const FirstWord first = take_word(text);
  const std::string name = dos_name::upper(first.word);
  // REM, IF and GOTO are taken before the line is parsed, so a > in a REM creates no file, and an
  // IF leaves the redirection to the command it guards.
  if (name == "REM") return Flow::kNext;
  if (name == "IF") return execute_if(first.rest, frame);
  if (name == "GOTO") return execute_goto(first.rest, frame);

  // CD\ and CD.. need no blank after the command, nor MD\X and RD\X.
  std::string line(text);
  // CD.. becomes CD .. and MD\X becomes MD \X; the cut is made in text, so the argument keeps its
  // case.
  for (std::string_view builtin : {"CHDIR", "CD", "MKDIR", "MD", "RMDIR", "RD"}) {
    if (name.size() > builtin.size() && name.compare(0, builtin.size(), builtin) == 0 &&
        (name[builtin.size()] == '\\' || name[builtin.size()] == '.')) {
      const size_t at = builtin.size();
      line = std::string(text.substr(0, at)) + " " + std::string(text.substr(at));
      break;
    }
  }
  const bool is_echo = name.rfind("ECHO", 0) == 0;
  const ParsedCommand command = parse_command(line, is_echo);
  if (!command.error.empty()) {
    report(command.error + ": " + line +
               (frame ? " (in " + frame->parameters.front() + ")" : std::string()),
           kFailed);
    if (frame) stopped_ = true;
    return Flow::kStop;
  }
  if (command.words.empty()) return Flow::kNext;
  const std::optional<Redirection> redirection = redirection_for(command, frame);
  if (!redirection) return Flow::kNext;
  const std::string command_name = dos_name::upper(command.words.front().text);
  Flow flow = Flow::kNext;
  if (run_builtin(command_name, command, *redirection, frame, flow)) return flow;
  if (command_name == "CALL") return execute_call(command, *redirection, frame);
  return run_external(command, *redirection, frame, false);
}

CommandSession::Flow CommandSession::execute_if(std::string_view rest, BatchFrame* frame) {
  FirstWord word = take_word(rest);
  bool negate = false;
  if (dos_name::upper(word.word) == "NOT") {
    negate = true;
    word = take_word(word.rest);
  }
  const std::string keyword = dos_name::upper(word.word);
  bool condition = false;
  std::string_view command;
  if (keyword == "EXIST") {
    const FirstWord target = take_word(word.rest);
    if (target.word.empty()) {
      report("Syntax error: IF EXIST without a file name", kFailed);
      return Flow::kNext;
    }
    const SplitDosPath split = split_dos_path(target.word);
    if (!split.parts.empty() && dos_name::is_null_device(split.parts.back())) {
      // IF EXIST DIR\NUL: the directory exists.
      const std::string dir(dos_name::directory_part(target.word));
      std::error_code ec;
      const auto host = dos_.try_resolve(dir.empty() ? "." : dir);
      condition = host && fs::is_directory(*host, ec);
    } else {
      condition = dos_.file_size(target.word) > 0;
    }
    command = target.rest;
  } else if (keyword == "ERRORLEVEL") {
    const FirstWord level = take_word(word.rest);
    // Five digits at most keep std::stoi in range.
    if (level.word.empty() || level.word.size() > 5 ||
        level.word.find_first_not_of("0123456789") != std::string::npos) {
      report("Syntax error: IF ERRORLEVEL needs a number", kFailed);
      return Flow::kNext;
    }
    // True at or above the level: code 3 meets ERRORLEVEL 2 but not ERRORLEVEL 4, so a batch file
    // has to test the highest code first.
    condition = (dos_.last_exit_code() & 0xFF) >= std::stoi(level.word);
    command = level.rest;
  } else {
    // string1==string2, compared as written, quotes and case included.
    std::string left = word.raw;
    std::string right;
    std::string_view after = word.rest;
    // Blanks may stand on either side of the mark. A==B and A== B have it in the first word; A ==B
    // and A == B have it at the start of the second. Where nothing follows it in that word, the
    // next word is the right side.
    const size_t equals = left.find("==");
    if (equals != std::string::npos) {
      right = left.substr(equals + 2);
      left.resize(equals);
      if (right.empty()) {
        const FirstWord next = take_word(after);
        right = next.raw;
        after = next.rest;
      }
    } else {
      const FirstWord next = take_word(after);
      if (next.raw.rfind("==", 0) != 0) {
        report("Syntax error: IF without a condition", kFailed);
        return Flow::kNext;
      }
      right = next.raw.substr(2);
      after = next.rest;
      if (right.empty()) {
        const FirstWord third = take_word(after);
        right = third.raw;
        after = third.rest;
      }
    }
    condition = left == right;
    command = after;
  }
  // Skips when the two agree: a false condition with NOT gives false and true, so the command
  // runs. It goes back through execute, which lets one IF guard another.
  if (condition == negate) return Flow::kNext;
  return execute(command, frame);
}

CommandSession::Flow CommandSession::execute_goto(std::string_view rest, BatchFrame* frame) {
  if (!frame) return Flow::kNext;  // GOTO means nothing outside a batch file
  std::string label = dos_name::upper(take_word(rest).word);
  if (!label.empty() && label.front() == ':') label.erase(0, 1);
  // Searches from the top, so a GOTO can jump back and the first of two equal labels wins. Case is
  // ignored, and GOTO :END means GOTO END.
  for (size_t i = 0; i < frame->lines.size() && !label.empty(); ++i) {
    const std::string_view line = trim(frame->lines[i]);
    if (line.empty() || line.front() != ':') continue;
    if (dos_name::upper(take_word(line.substr(1)).word) == label) {
      frame->next = i + 1;
      return Flow::kNext;
    }
  }
  report("Label not found: " + (label.empty() ? std::string("(none given)") : label) + " in " +
             frame->parameters.front(),
         kFailed);
  stopped_ = true;
  return Flow::kStop;
}

CommandSession::Flow CommandSession::execute_call(const ParsedCommand& command,
                                                  const Redirection& redirection,
                                                  BatchFrame* frame) {
  if (command.words.size() < 2) return Flow::kNext;
  // What follows CALL is parsed as a command of its own; the redirection was already settled for
  // the CALL line, so it is handed on and not opened twice.
  ParsedCommand called = parse_command(command.rest);
  if (called.words.empty()) return Flow::kNext;
  return run_external(called, redirection, frame, true);
}

CommandSession::Flow CommandSession::run_external(const ParsedCommand& command,
                                                  const Redirection& redirection, BatchFrame* frame,
                                                  bool via_call) {
  const std::string& name = command.words.front().text;
  const std::string file_name = dos_name::upper(file_name_part(name));
  // Tested before any lookup and on the file part alone, so C:\TOOLS\BBS.BAT also ends the session
  // and is not run.
  if (file_name == "BBS" || file_name == "BBS.BAT") {
    // The sysop's batch file starts the board again: that is the host loop's business.
    result_.restart_board = true;
    stopped_ = true;
    return Flow::kStop;
  }
  const Found found = find_command(name);
  if (found.kind == Found::Kind::kNone) {
    report("Bad command or file name", kNotFound, name);
    return Flow::kNext;
  }
  if (found.kind == Found::Kind::kProgram) {
    run_program(found.program, command, redirection);
    return Flow::kNext;
  }
  std::optional<std::vector<std::string>> lines = load_batch(dos_, found.dos_path);
  if (!lines) {
    report("Batch file missing: " + name, kFailed);
    return Flow::kNext;
  }
  BatchFrame next;
  next.parameters.push_back(name);
  for (size_t i = 1; i < command.words.size(); ++i)
    next.parameters.push_back(command.words[i].raw);
  next.lines = std::move(*lines);
  next.redirection = redirection;
  if (frame && !via_call) {
    *frame = std::move(next);  // DOS hands control over; the old batch file does not resume
    return Flow::kNext;
  }
  // Reached through CALL or from a command line: the caller's frame waits untouched and goes on at
  // its next line unless the session was stopped.
  run_frame(std::move(next));
  return stopped_ ? Flow::kStop : Flow::kNext;
}

std::optional<Redirection> CommandSession::redirection_for(const ParsedCommand& command,
                                                           const BatchFrame* frame) {
  // Starts from what the batch file itself was given, so a command's own > or < overrides just
  // that side. In a batch file run with >LOG, a command with >CON writes to the screen again.
  Redirection out = frame ? frame->redirection : Redirection{};
  if (command.output) {
    const std::string& target = *command.output;
    const SplitDosPath split = split_dos_path(target);
    const std::string last = split.parts.empty() ? std::string() : split.parts.back();
    if (!last.empty() && is_console_device(last)) {
      out.output = {CommandOutput::Kind::kConsole, {}, false};
    } else if (!last.empty() && dos_name::is_device(last)) {
      out.output = {CommandOutput::Kind::kNull, {}, false};  // NUL, and devices this PC lacks
    } else {
      const auto host = dos_.try_resolve(target);
      std::error_code ec;
      if (!host || fs::is_directory(*host, ec)) {
        report("File creation error: " + target, kFailed);
        return std::nullopt;
      }
      const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (command.append ? 0 : O_TRUNC);
      // Opened here so that a bad target is reported before the command runs and a command that
      // writes nothing still leaves its file. This comes before the input is checked, so with a
      // missing input file the output is already created or emptied.
      const int fd = ::open(host->c_str(), flags, 0666);
      if (fd < 0) {
        report("File creation error: " + target, kFailed);
        return std::nullopt;
      }
      ::close(fd);
      // Created or emptied once; everything the command writes is added after that.
      out.output = {CommandOutput::Kind::kFile, *host, true};
    }
  }
  if (command.input) {
    const std::string& source = *command.input;
    const SplitDosPath split = split_dos_path(source);
    std::error_code ec;
    if (!split.parts.empty() && is_console_device(split.parts.back())) {
      out.input.reset();
    } else if (!split.parts.empty() && dos_name::is_device(split.parts.back())) {
      out.input = "/dev/null";
    } else if (const auto host = dos_.try_resolve(source); host && fs::is_regular_file(*host, ec)) {
      out.input = *host;
    } else {
      report("File not found - " + source, kFailed);
      return std::nullopt;
    }
  }
  return out;
}

void CommandSession::emit(const CommandOutput& out, std::string_view text) {
  switch (out.kind) {
    case CommandOutput::Kind::kConsole:
      if (write_) write_(text);
      return;
    case CommandOutput::Kind::kNull:
      return;
    case CommandOutput::Kind::kFile: {
      // Append mode puts each piece after what is already there, including what a program run in
      // between has written.
      const int fd = ::open(out.file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
      if (fd < 0) return;
      size_t done = 0;
      while (done < text.size()) {
        // write may take less than it is given: of 5000 bytes it may take 4096, and the next pass
        // starts at byte 4096. On an error the rest is dropped.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      ::close(fd);
      return;
    }
  }
}

// Messages go through write_ and not the redirection, so they show even when output goes to a
// file. The result keeps the first error, which later ones may merely follow from, while the exit
// code is that of the latest.
void CommandSession::report(std::string_view message, uint16_t exit_code,
                            std::string_view command) {
  if (write_) write_(std::string(message) + "\r\n");
  if (result_.error.empty()) {
    result_.error = std::string(message);
    result_.failed_command = std::string(command);
  }
  dos_.set_last_exit_code(exit_code);
}

std::string CommandSession::prompt() const {
  return dos_.current_path() + ">";
}

}  // namespace tw::platform
