#include "xfer/landing.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace tw::xfer {

namespace fs = std::filesystem;

namespace {

// Landing directories are hidden from the board's directory searches by the leading dot; the
// board's start-up knows them by this name too (and by the process id after it).
constexpr std::string_view kPrefix = ".xfer-landing-";

// rename without replacing: the target is never overwritten, even by a file that appeared
// after we looked.
bool move_without_replacing(const fs::path& from, const fs::path& to, int& error) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  error = errno;
  if (error != EINVAL && error != ENOSYS) return false;
  // A file system without RENAME_NOREPLACE: a hard link fails just as safely on an existing
  // target.
  if (::link(from.c_str(), to.c_str()) != 0) {
    error = errno;
    return false;
  }
  ::unlink(from.c_str());
  return true;
}

}  // namespace

LandingDirectory::LandingDirectory(const fs::path& target) : target_(target) {
  // Named after this process, so that the board's start-up can tell the directory of a helper
  // killed outright (which nothing else removes) from one that is landing right now.
  std::string pattern =
      (target.parent_path() / (std::string(kPrefix) + std::to_string(::getpid()) + "-XXXXXX"))
          .string();
  if (::mkdtemp(pattern.data()) != nullptr) directory_ = pattern;
}

LandingDirectory::~LandingDirectory() {
  std::error_code ec;
  if (!directory_.empty()) fs::remove_all(directory_, ec);
}

std::string LandingDirectory::land(uint64_t size_limit) {
  std::vector<fs::path> entries;
  std::error_code ec;
  for (fs::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(it->path());
  if (ec) return "cannot read the landing directory";
  if (entries.empty()) return "no file arrived";
  if (entries.size() > 1) return "more than one file arrived";
  struct stat st {};
  if (::lstat(entries.front().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return "what arrived is not a plain file";
  }
  if (static_cast<uint64_t>(st.st_size) > size_limit) return "the file is larger than allowed";
  ::chmod(entries.front().c_str(), 0644);
  int error = 0;
  if (!move_without_replacing(entries.front(), target_, error)) {
    return error == EEXIST ? "a file of that name is there already" : "cannot move the file";
  }
  return {};
}

std::optional<uint64_t> free_bytes(const fs::path& directory) {
  struct statvfs vfs {};
  if (::statvfs(directory.c_str(), &vfs) != 0) return std::nullopt;
  return static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

void remove_stale_landings(const fs::path& target) {
  std::error_code ec;
  for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kPrefix, 0) != 0) continue;
    // Another helper may be landing right now: only directories nobody has touched for an
    // hour are stale.
    std::error_code time_error;
    const auto age = fs::file_time_type::clock::now() - fs::last_write_time(it->path(), time_error);
    if (!time_error && age > std::chrono::hours(1)) fs::remove_all(it->path(), time_error);
  }
}

}  // namespace tw::xfer
