// The commands the interpreter carries out itself: ECHO, SET, CD, drive changes, SHIFT, EXIT,
// CLS, PAUSE, and the file commands COPY, DEL, MD and RD that the board's own command lines use.
#include <algorithm>

#include "platform/dos/dos_path.h"
#include "platform/shell/command_session.h"

namespace tw::platform {

namespace fs = std::filesystem;

namespace {

// The words after the command that are not switches (/Y, /V ...).
std::vector<std::string> operands(const ParsedCommand& command) {
  // Counting starts at 1 to pass over the command word. "COPY /Y A.TXT B:" gives A.TXT and B:.
  // Only a leading slash marks a switch, so one later in a word stays part of the path.
  std::vector<std::string> out;
  for (size_t i = 1; i < command.words.size(); ++i) {
    const std::string& text = command.words[i].text;
    if (!text.empty() && text.front() != '/') out.push_back(text);
  }
  return out;
}

bool is_drive_word(std::string_view word) {
  return word.size() == 2 && word[1] == ':' &&
         ((word[0] >= 'A' && word[0] <= 'Z') || (word[0] >= 'a' && word[0] <= 'z'));
}

}  // namespace

// Returns false only when the name is none of these commands, leaving it for the caller to handle;
// a command that fails has still been carried out here and returns true. Names are compared in
// capitals, so the caller must pass the name already uppercased.
bool CommandSession::run_builtin(const std::string& name, const ParsedCommand& command,
                                 const Redirection& redirection, BatchFrame* frame, Flow& flow) {
  const CommandOutput& out = redirection.output;
  if (is_drive_word(name) && command.words.size() == 1) {
    try {
      dos_.set_current_drive(name[0]);
    } catch (const RuntimeError&) {
      report("Invalid drive", kFailed);
    }
  } else if (name == "ECHO") {
    // The uppercase copy serves only to recognise ON and OFF in any case; other text is written as
    // it was typed.
    const std::string word = dos_name::upper(command.rest);
    if (command.rest.empty()) {
      emit(out, echo_ ? "ECHO is on\r\n" : "ECHO is off\r\n");
    } else if (word == "OFF" || word == "ON") {
      echo_ = word == "ON";
    } else {
      emit(out, command.rest + "\r\n");
    }
  } else if (name.rfind("ECHO.", 0) == 0) {
    // ECHO. writes what follows the dot, an empty line when nothing does.
    const std::string after = command.words.front().raw.substr(5);
    // The text comes from the raw word, not the uppercased name, to keep its case: "ECHO.Hello
    // there" writes "Hello there".
    emit(out, after + (command.rest.empty() ? "" : " " + command.rest) + "\r\n");
  } else if (name == "SET") {
    set_variable(command.rest, out);
  } else if (name == "CD" || name == "CHDIR") {
    change_directory(command, out);
  } else if (name == "SHIFT") {
    // Outside a batch file there is no frame and SHIFT does nothing.
    if (frame) ++frame->shift;
  } else if (name == "EXIT") {
    // Two signals are set: the session's own flag, and the flow result handed back to the caller.
    stopped_ = true;
    flow = Flow::kStop;
  } else if (name == "CLS" || name == "PAUSE") {
    // Nothing to do: the screen is the board's, and no key waits for a batch file here.
  } else if (name == "COPY") {
    copy(command, out);
  } else if (name == "DEL" || name == "ERASE") {
    remove_files(command, out);
  } else if (name == "MD" || name == "MKDIR") {
    directory(command, out, true);
  } else if (name == "RD" || name == "RMDIR") {
    directory(command, out, false);
  } else {
    return false;
  }
  return true;
}

void CommandSession::set_variable(std::string_view assignment, const CommandOutput& out) {
  assignment = trim(assignment);
  if (assignment.empty()) {
    for (const auto& [name, value] : variables_)
      emit(out, name + "=" + value + "\r\n");
    return;
  }
  const size_t equals = assignment.find('=');
  // Without an equals sign find gives npos, which min cuts to the length, so the whole text
  // becomes the name until the next test rejects it.
  const std::string name =
      dos_name::upper(trim(assignment.substr(0, std::min(equals, assignment.size()))));
  if (equals == std::string_view::npos || name.empty()) {
    report("Syntax error: SET NAME=value", kFailed);
    return;
  }
  // Only the first equals sign divides, so "SET A=B=C" stores "B=C" under A. Spaces after the sign
  // belong to the value: "SET A = b" stores " b" under A, while those at the end were trimmed with
  // the whole assignment.
  const std::string value(assignment.substr(equals + 1));
  // "SET NAME=" removes the variable, so an empty value is never stored.
  if (value.empty()) {
    variables_.erase(name);
  } else {
    variables_[name] = value;
  }
}

void CommandSession::change_directory(const ParsedCommand& command, const CommandOutput& out) {
  const std::vector<std::string> args = operands(command);
  // A bare CD or "CD D:" only shows a directory, of the current or the named drive. "CD D:\X" is
  // longer than a drive word and goes on to the change below.
  if (args.empty() || is_drive_word(args.front())) {
    const char drive = args.empty() ? dos_.current_drive() : dos_name::upper(args.front())[0];
    if (!dos_.is_mapped(drive)) {
      report("Invalid drive", kFailed);
      return;
    }
    emit(out, dos_.current_path(drive) + "\r\n");
    return;
  }
  if (!dos_.change_directory(args.front())) report("Invalid directory", kFailed);
}

// Checks the sources and the target before the first file is written. A failure during the copying
// stops at that file: those already copied remain, and neither the count nor the exit code 0 is
// set.
void CommandSession::copy(const ParsedCommand& command, const CommandOutput& out) {
  const std::vector<std::string> args = operands(command);
  if (args.empty()) {
    report("Required parameter missing", kFailed);
    return;
  }
  const std::string& source = args[0];
  const std::string target = args.size() > 1 ? args[1] : std::string(".");
  // The sources by DOS path: a wildcard expands to what find first/next shows.
  std::vector<std::string> sources;
  // The search yields bare names, so the source's directory part is put back in front of each.
  const std::string dir(dos_name::directory_part(source));
  if (dos_name::has_wildcards(source)) {
    // 1 starts the search and 0 continues it until an empty name comes back. The list is completed
    // before any copying, so files the copy creates cannot join it.
    for (FoundFile f = dos_.find_file(source, 1); !f.name.empty(); f = dos_.find_file(source, 0)) {
      std::string name = dos_name::upper(f.name);
      // A name without an extension may come with a trailing dot: "README." becomes "README".
      if (!name.empty() && name.back() == '.') name.pop_back();
      sources.push_back(dir + name);
    }
  } else if (dos_.file_size(source) > 0) {
    sources.push_back(source);
  }
  if (sources.empty()) {
    report("File not found - " + source, kFailed);
    return;
  }
  const auto target_host = dos_.try_resolve(target);
  std::error_code ec;
  if (!target_host) {
    report("Invalid path - " + target, kFailed);
    return;
  }
  // A target that does not exist is not a directory, so it is taken as the name of the new file.
  const bool into_directory = fs::is_directory(*target_host, ec);
  if (!into_directory && sources.size() > 1) {
    report("Cannot copy several files onto one: " + target, kFailed);
    return;
  }
  int copied = 0;
  for (const std::string& from : sources) {
    const fs::path from_host = dos_.resolve(from);
    const std::string name = dos_name::upper(dos_name::file_part(from));
    // After a separator or a drive's colon the name follows directly: "C:" + "X" is X in the
    // drive's current directory, where "C:\X" would be its root.
    const bool joined =
        !target.empty() && std::string_view("\\/:").find(target.back()) != std::string_view::npos;
    // With a directory as target each file keeps its own name: "C:\OUT" and A.TXT give
    // "C:\OUT\A.TXT", and the default "." gives ".\A.TXT".
    const fs::path to_host =
        into_directory ? dos_.resolve(target + (joined ? "" : "\\") + name) : *target_host;
    // Equivalence compares the files themselves, so two spellings of one path are caught before
    // the overwriting copy. The existence test comes first because a new target has nothing to
    // compare.
    if (fs::exists(to_host, ec) && fs::equivalent(from_host, to_host, ec)) {
      report("File cannot be copied onto itself", kFailed);
      return;
    }
    fs::copy_file(from_host, to_host, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      report("Copy failed: " + from + ": " + ec.message(), kFailed);
      return;
    }
    ++copied;
  }
  emit(out, "        " + std::to_string(copied) + " file(s) copied\r\n");
  dos_.set_last_exit_code(0);
}

void CommandSession::remove_files(const ParsedCommand& command, const CommandOutput&) {
  const std::vector<std::string> args = operands(command);
  if (args.empty()) {
    report("Required parameter missing", kFailed);
    return;
  }
  try {
    // Only the first operand is deleted; further ones are ignored.
    dos_.kill(args.front());
    dos_.set_last_exit_code(0);
  } catch (const RuntimeError& e) {
    // A missing file gets the DOS wording, while other errors show their own text.
    report(e.number() == ErrorNumber::kFileNotFound ? "File not found" : e.what(), kFailed);
  }
}

// One body serves MD and RD: make picks both the operation, 1 or 0, and the message. A nonzero
// result means failure, and only success sets the exit code to 0.
void CommandSession::directory(const ParsedCommand& command, const CommandOutput&, bool make) {
  const std::vector<std::string> args = operands(command);
  if (args.empty()) {
    report("Required parameter missing", kFailed);
    return;
  }
  if (dos_.make_or_remove_directory(args.front(), make ? 1 : 0) != 0) {
    report(
        make ? "Unable to create directory" : "Invalid path, not directory, or directory not empty",
        kFailed);
    return;
  }
  dos_.set_last_exit_code(0);
}

}  // namespace tw::platform
