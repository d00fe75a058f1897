// The DOS services the board calls directly: find first/next, file size, delete if present,
// free space, make and remove directory.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "platform/dos/dos_files.h"
#include "platform/dos/dos_path.h"

namespace tw::platform {

namespace fs = std::filesystem;

namespace {

// A normal file: a regular file, or a link to one that stays on the drive.
bool is_normal_file(const fs::path& path, const fs::path& root) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    std::error_code ec;
    const fs::path target = fs::canonical(path, ec);
    if (ec) return false;
    if (!is_within(target, root)) return false;
    // Replaces the link's own data in st by that of its target, so the test below judges the
    // target: a link to a directory is not a normal file.
    if (::stat(path.c_str(), &st) != 0) return false;
  }
  return S_ISREG(st.st_mode);
}

int64_t size_of(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// Builds the record a search returns. The name is lower case and contains a dot, so README becomes
// "readme.". An empty file, or one whose size cannot be read, reports 1, which keeps 0 free to
// mean "not found" in file_size. Sizes above 2147483647 are capped there.
FoundFile found_entry(const fs::path& path) {
  FoundFile found;
  found.name = dos_name::lower(path.filename().string());
  if (found.name.find('.') == std::string::npos) found.name += '.';
  const int64_t size = size_of(path);
  found.size =
      size == 0
          ? 1
          : static_cast<int32_t>(std::min<int64_t>(size, std::numeric_limits<int32_t>::max()));
  return found;
}

}  // namespace

// Lists the normal files a pattern names, sorted by upper-case name. A refused path, an unreadable
// directory and no match all give an empty list.
std::vector<fs::path> DosFileSystem::match_files(std::string_view pattern) const {
  try {
    DosPath path = normalise(pattern, true);
    if (path.parts.empty() || path.trailing_separator) return {};
    const std::string last = path.parts.back();
    const fs::path& root = drives_.at(path.drive);
    // A plain name needs no directory read: host_path finds its spelling. Device names are turned
    // away first, so a search does not report them as files.
    if (!dos_name::has_wildcards(last)) {
      if (dos_name::is_device(last)) return {};
      const fs::path file = host_path(path);
      if (!is_normal_file(file, root)) return {};
      return {file};
    }
    path.parts.pop_back();
    const fs::path dir = host_path(path);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return {};
    // One entry per DOS name: of several spellings of a name the upper-case one is shown.
    std::vector<std::pair<std::string, std::string>> names;  // (upper, host)
    while (const dirent* entry = ::readdir(d)) {
      const std::string name = entry->d_name;
      // The 8.3 test also drops ".", ".." and host names too long for DOS.
      if (!dos_name::is_valid_83(name) || !dos_name::matches(last, name)) continue;
      names.emplace_back(dos_name::upper(name), name);
    }
    ::closedir(d);
    // Sorts by DOS name and puts the all-upper-case spelling first within a group, so "README"
    // comes before "readme" and is the one kept below.
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : (a.second == a.first && b.second != b.first);
    });
    std::vector<fs::path> out;
    std::string previous;
    for (const auto& [upper, host] : names) {
      if (!out.empty() && upper == previous) continue;
      const fs::path file = dir / host;
      if (!is_normal_file(file, root)) continue;
      out.push_back(file);
      // Set only once a file is accepted: a directory called README does not hide a file called
      // readme.
      previous = upper;
    }
    return out;
  } catch (const RuntimeError&) {
    return {};
  }
}

// A nonzero mode starts a search and returns its first file; mode 0 ignores the pattern and
// returns the next. The list is built at the start, so files created or deleted later do not
// change it. Past the end, a default FoundFile comes back on each call.
FoundFile DosFileSystem::find_file(std::string_view pattern, int mode) {
  if (mode != 0) {
    found_.clear();
    for (const fs::path& file : match_files(pattern))
      found_.push_back(found_entry(file));
    found_next_ = 0;
  }
  if (found_next_ >= found_.size()) return {};
  return found_[found_next_++];
}

int32_t DosFileSystem::file_size(std::string_view name) {
  // Its own search: asking for a size does not disturb a find first/next in progress.
  const std::vector<fs::path> files = match_files(name);
  // With wildcards this is the size of the first match in name order.
  return files.empty() ? 0 : found_entry(files.front()).size;
}

void DosFileSystem::delete_if_present(std::string_view name) {
  // An empty file counts as size 1, so it is deleted too; 0 means there is nothing to delete.
  if (file_size(name) > 0) kill(name);
}

int32_t DosFileSystem::free_space(std::string_view drive_letter) const {
  if (drive_letter.size() != 1) return -1;
  const auto root = drive_root(drive_letter[0]);
  if (!root) return -1;
  constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
  if (const auto space = space_of(*root)) {
    // A figure from space_of takes precedence over the host's own and is limited to what 32 bits
    // can hold.
    return static_cast<int32_t>(std::clamp<int64_t>(space->free, 0, kLargest));
  }
  struct statvfs st {};
  if (::statvfs(root->c_str(), &st) != 0) return -1;
  constexpr uint64_t kMax = std::numeric_limits<int32_t>::max();
  const uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
  // Dividing first avoids an overflow in the product. With units of 4096 bytes the limit is 524287
  // units; one more returns the maximum.
  if (unit != 0 && st.f_bavail > kMax / unit) return static_cast<int32_t>(kMax);
  return static_cast<int32_t>(st.f_bavail * unit);
}

// Makes the directory when flag is nonzero and removes it when it is 0. Returns 0 on success and 1
// on any refusal or host error, such as a missing parent or a directory that is not empty.
int16_t DosFileSystem::make_or_remove_directory(std::string_view path, int flag) {
  const std::string upper = dos_name::upper(path);
  try {
    const DosPath dos_path = normalise(upper, false);
    if (dos_path.parts.empty()) return 1;  // a drive's root is neither made nor removed
    const fs::path host = host_path(dos_path);
    if (flag != 0) return ::mkdir(host.c_str(), 0777) == 0 ? 0 : 1;
    // DOS refuses to remove a drive's current directory.
    for (const auto& [drive, dir] : current_dirs_) {
      // Compares host paths across all drives, since the same directory can be reached through two
      // drives when one root lies inside another. An unresolvable current directory equals
      // nothing.
      if (const auto current = try_resolve(std::string{drive, ':'} + dir); current == host) {
        return 1;
      }
    }
    return ::rmdir(host.c_str()) == 0 ? 0 : 1;
  } catch (const RuntimeError&) {
    return 1;
  }
}

}  // namespace tw::platform
