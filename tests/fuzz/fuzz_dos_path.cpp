// The DOS path resolver, from any path a caller might type (a file name at a download prompt):
// a path is refused with a run-time error or resolves to a host path on its own drive, never
// outside it, whatever its dots, separators, drive letters, devices or names, and whatever links
// the drive holds.
//
// The input is a directory to change to first, a NUL, and the path; without a NUL, only the
// path. The drives are a small tree built once: C: with directories in upper and lower case, a
// file, a link inside the drive, links leading off it (to a directory, to a file, dangling) and
// a link to itself; D: beside it; and a directory outside both.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/core/runtime_error.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_path.h"

namespace {

namespace fs = std::filesystem;
using tw::platform::DosFileSystem;

using tw::fuzz::check;

// libFuzzer gives the target no state of its own: the tree lives for the whole run.
struct Drives {
  fs::path top;
  DosFileSystem files;
};
Drives* drives = nullptr;

void remove_tree() {
  if (drives) fs::remove_all(drives->top);
}

bool within(const fs::path& path, const fs::path& root) {
  return tw::platform::is_within(path, root);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string name = (fs::temp_directory_path() / "tw-fuzz-dos-XXXXXX").string();
  check(::mkdtemp(name.data()) != nullptr);
  drives = new Drives{fs::canonical(name), {}};
  const fs::path& top = drives->top;
  const fs::path c = top / "c";
  fs::create_directories(c / "TWBBS" / "DATA");
  fs::create_directories(c / "mixed" / "Sub");
  fs::create_directories(top / "d" / "FILES");
  fs::create_directories(top / "outside" / "DEEP");
  std::ofstream(c / "TWBBS" / "DATA" / "USERS.@SC") << "x";
  std::ofstream(top / "outside" / "SECRET.TXT") << "x";
  fs::create_directory_symlink(c / "TWBBS", c / "INSIDE");
  fs::create_directory_symlink(top / "outside", c / "TWBBS" / "OUT");
  fs::create_directory_symlink("../../outside/DEEP", c / "mixed" / "UP");
  fs::create_symlink(top / "outside" / "SECRET.TXT", c / "SECRET.TXT");
  fs::create_symlink(top / "outside" / "NONE", c / "DANGLE");
  fs::create_symlink(c / "SELF", c / "SELF");
  fs::create_directory_symlink(top / "d", c / "TOD");
  drives->files.map_drive('C', c);
  drives->files.map_drive('D', top / "d");
  std::atexit(remove_tree);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DosFileSystem& files = drives->files;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  std::string_view path = input;
  files.set_current_drive('C');
  (void)files.change_directory("C:\\");
  (void)files.change_directory("D:\\");
  if (nul != std::string_view::npos) {
    (void)files.change_directory(input.substr(0, nul));
    path = input.substr(nul + 1);
  }

  while (!path.empty() && (path.front() == ' ' || path.front() == '\t'))
    path.remove_prefix(1);  // as the resolver reads a path
  const auto resolved = files.try_resolve(path);
  if (!resolved || *resolved == "/dev/null") return 0;
  // Its drive: the one it names, or the current one.
  const tw::platform::SplitDosPath split = tw::platform::split_dos_path(path);
  const auto root = files.drive_root(split.drive.value_or(files.current_drive()));
  check(root.has_value());
  check(within(*resolved, *root));
  // And where it leads, through every link that exists along it.
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(*resolved, ec);
  check(!ec && within(real, *root));
  return 0;
}
