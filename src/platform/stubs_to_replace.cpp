// Placeholders that keep the tree linking while the real pieces are written. Each is replaced by
// its own file; none of these is a working implementation.
#include <stdexcept>

#include "platform/child_launcher.h"
#include "platform/command_interpreter.h"
#include "platform/dos_files.h"
#include "platform/host_loop.h"
#include "platform/pc.h"

namespace tw::platform {
namespace {
[[noreturn]] void missing(const char* what) {
  throw std::logic_error(std::string("not built yet: ") + what);
}
}  // namespace

DosFile::DosFile(DosFile&&) noexcept = default;
DosFile& DosFile::operator=(DosFile&&) noexcept = default;
DosFile::~DosFile() = default;
DosFileSystem::DosFileSystem() = default;
// Maps nothing yet, so that the board can start (and its console be seen) before drives exist.
void DosFileSystem::map_drive(char, const std::filesystem::path&) {}
std::optional<std::filesystem::path> DosFileSystem::try_resolve(std::string_view) const {
  return std::nullopt;
}

ChildResult ScriptedLauncher::run(const ChildSpec& spec) {
  runs_.push_back(spec);
  return {};
}
std::unique_ptr<ChildLauncher> make_host_launcher(Pc&) {
  return std::make_unique<ScriptedLauncher>();
}
CommandInterpreter::CommandInterpreter(DosFileSystem& dos, ChildLauncher& launcher)
    : dos_(dos), launcher_(launcher) {}
int HostLoop::run(Pc& pc, const Program& program) {
  for (;;) {
    const ProgramEnd end = program(pc);
    if (end.kind == ProgramEnd::Kind::kExit) return end.status;
  }
}

}  // namespace tw::platform

namespace tw::platform {
void DosFileSystem::set_current_drive(char letter) {
  current_drive_ = letter;
}
bool DosFileSystem::change_directory(std::string_view) {
  return true;
}
std::string DosFileSystem::current_directory(char) const {
  return "\\";
}
std::filesystem::path DosFileSystem::resolve(std::string_view) const {
  missing("dos");
}
}  // namespace tw::platform
