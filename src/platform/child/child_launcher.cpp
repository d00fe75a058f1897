// The scripted launcher of tests: it records every child and answers per program name.
#include "platform/child/child_launcher.h"

#include "platform/dos/dos_path.h"

namespace tw::platform {

namespace {

// The file name of argv[0] without its directory, DOS or host.
std::string_view program_file_name(std::string_view program) {
  return dos_name::file_part(program);
}

}  // namespace

void ScriptedLauncher::on(std::string program_name, Behaviour behaviour) {
  behaviours_.emplace_back(std::move(program_name), std::move(behaviour));
}

ChildResult ScriptedLauncher::run(const ChildSpec& child_spec) {
  runs_.push_back(child_spec);
  const std::string_view name =
      child_spec.argv.empty() ? "" : program_file_name(child_spec.argv[0]);
  const std::string_view stem = name.substr(0, name.find('.'));
  // The latest behaviour for a name wins; "SZ" answers for sz, SZ.EXE and /usr/bin/sz.
  for (auto it = behaviours_.rbegin(); it != behaviours_.rend(); ++it) {
    if (dos_name::equal_ignoring_case(it->first, name) ||
        dos_name::equal_ignoring_case(it->first, stem)) {
      return it->second(child_spec);
    }
  }
  return ChildResult{0, true};
}

}  // namespace tw::platform
