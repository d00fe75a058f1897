// Programs the interpreter starts: where a command is found, how its arguments reach it, and
// the child's working directory, environment and redirections.
#include "platform/dos/dos_path.h"
#include "platform/shell/command_session.h"

namespace tw::platform {

namespace fs = std::filesystem;

namespace {

bool has_extension(std::string_view name) {
  return dos_name::file_part(name).find('.') != std::string_view::npos;
}

}  // namespace

CommandSession::Found CommandSession::find_command(const std::string& name) const {
  Found found;
  // On the DOS drives: the name as given, then with the extensions DOS tries.
  std::vector<std::string> candidates{name};
  if (!has_extension(name)) {
    for (const char* ext : {".COM", ".EXE", ".BAT"})
      candidates.push_back(name + ext);
  }
  for (const std::string& candidate : candidates) {
    const auto host = dos_.try_resolve(candidate);
    std::error_code ec;
    if (!host || !fs::is_regular_file(*host, ec)) continue;
    const std::string file = dos_name::upper(host->filename().string());
    if (file.size() > 4 && file.compare(file.size() - 4, 4, ".BAT") == 0) {
      found.kind = Found::Kind::kBatch;
      found.dos_path = candidate;
    } else {
      found.kind = Found::Kind::kProgram;
      found.program = host->string();
    }
    return found;
  }
  const bool dos_path =
      name.find('\\') != std::string::npos || (name.size() >= 2 && name[1] == ':');
  if (dos_path) return found;  // a DOS path that names nothing
  // On the host's PATH: as given, then in lower case. A name found nowhere still goes to the
  // launcher, which says whether it could start it.
  found.kind = Found::Kind::kProgram;
  found.program = name;
  if (!find_on_host_path(name)) {
    const std::string lower = dos_name::lower(name);
    if (find_on_host_path(lower)) found.program = lower;
  }
  return found;
}

// An argument that is a DOS path on a mapped drive (a drive letter, or a backslash) reaches the
// program as the host path it stands for; every other argument reaches it exactly as written.
std::string CommandSession::translate_argument(const std::string& argument) const {
  const bool drive =
      argument.size() >= 2 && argument[1] == ':' && dos_.is_mapped(argument[0]) &&
      ((argument[0] >= 'A' && argument[0] <= 'Z') || (argument[0] >= 'a' && argument[0] <= 'z'));
  const bool backslash = argument.find('\\') != std::string::npos;
  if (!drive && !backslash) return argument;
  const auto host = dos_.try_resolve(argument);
  if (!host) return argument;
  std::string out = host->string();
  if (argument.back() == '\\' && !out.empty() && out.back() != '/') out += '/';
  return out;
}

void CommandSession::run_program(const std::string& program, const ParsedCommand& command,
                                 const Redirection& redirection) {
  ChildSpec child_spec;
  child_spec.argv.push_back(program);
  for (size_t i = 1; i < command.words.size(); ++i)
    child_spec.argv.push_back(translate_argument(command.words[i].text));
  if (auto cwd = dos_.try_resolve(dos_.current_path())) {
    child_spec.working_directory = *cwd;
  }
  // The SET variables, but not PATH: a DOS search path means nothing to the host's programs.
  for (const auto& [name, value] : variables_) {
    if (name != "PATH") child_spec.environment.emplace_back(name, value);
  }
  // The drive map, so that the board's own tools can turn the DOS paths they read (in
  // CONFIG.@SC, say) into host paths: "C=/srv/board;D=/srv/files".
  std::string drives;
  for (const auto& [letter, root] : dos_.drives()) {
    if (!drives.empty()) drives += ';';
    drives += std::string{letter, '='} + root.string();
  }
  child_spec.environment.emplace_back("TWBBS_DRIVES", drives);
  switch (redirection.output.kind) {
    case CommandOutput::Kind::kConsole:
      break;
    case CommandOutput::Kind::kNull:
      child_spec.stdout_file = "/dev/null";
      break;
    case CommandOutput::Kind::kFile:
      child_spec.stdout_file = redirection.output.file;
      child_spec.stdout_append = redirection.output.append;
      break;
  }
  child_spec.stdin_file = redirection.input;
  child_spec.terminal = terminal_;
  child_spec.end_by_ms = end_by_ms_;
  const ChildResult result = launcher_.run(child_spec);
  if (!result.started) {
    report("Bad command or file name", kNotFound, command.words.front().text);
    return;
  }
  dos_.set_last_exit_code(result.dos_exit_code);
}

}  // namespace tw::platform
