// The drives of the DOS file view and how a DOS path becomes a host path.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/dos/dos_files.h"
#include "platform/dos/dos_path.h"

namespace tw::platform {

namespace fs = std::filesystem;

namespace {

// Returns a view into the caller's text, with no copy made.
std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// Whether a name exists (a link counts, wherever it leads), and whether it is a link.
struct Entry {
  bool exists = false;
  bool link = false;
};
Entry look_at(const fs::path& path) {
  struct stat st {};
  // lstat does not follow links, so a dangling link still exists here. A failure of any kind
  // counts as not there.
  if (::lstat(path.c_str(), &st) != 0) return {};
  return {true, S_ISLNK(st.st_mode)};
}

struct Found {
  std::string name;  // empty when there is none
  bool link = false;
};

// The host name in `dir` that a DOS component names: the exact spelling first, then the upper
// case one, then any other spelling (the smallest, so the choice does not depend on the order
// of the directory). One lstat answers both whether it is there and whether it is a link.
Found find_entry(const fs::path& dir, const std::string& part) {
  // The two direct lookups spare a directory read in the common cases; only a mixed or lower-case
  // host spelling needs the scan below.
  if (const Entry e = look_at(dir / part); e.exists) return {part, e.link};
  const std::string upper = dos_name::upper(part);
  if (upper != part) {
    if (const Entry e = look_at(dir / upper); e.exists) return {upper, e.link};
  }
  DIR* d = ::opendir(dir.c_str());
  if (!d) return {};
  std::string best;
  while (const dirent* entry = ::readdir(d)) {
    const std::string_view name = entry->d_name;
    if (dos_name::equal_ignoring_case(name, part) && (best.empty() || name < best)) {
      // Copied into a string because the next readdir may overwrite the buffer that name points
      // into.
      best = name;
    }
  }
  ::closedir(d);
  if (best.empty()) return {};
  return {best, look_at(dir / best).link};
}

[[noreturn]] void refuse(ErrorNumber number, std::string_view what, std::string_view path) {
  throw RuntimeError(number, std::string(what) + ": " + std::string(path));
}

}  // namespace

// Compares whole path elements, not characters: "/srv/cc" is not within "/srv/c", though its text
// begins the same way. The disk is not consulted, so links and ".." must be resolved beforehand.
bool is_within(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // the empty last element of a path ending in a separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

DosFileSystem::DosFileSystem() = default;

// Maps a letter to an existing host directory, or throws before any state changes. Mapping a
// letter again replaces its root and puts its current directory back to the root.
void DosFileSystem::map_drive(char letter, const fs::path& host_directory) {
  const char drive = dos_name::upper(std::string(1, letter))[0];
  if (drive < 'A' || drive > 'Z') {
    throw RuntimeError(ErrorNumber::kDeviceUnavailable, "not a drive letter");
  }
  std::error_code ec;
  // The root is stored canonical because is_within later compares it with canonical link targets;
  // a root reached through a link would match none of them.
  const fs::path root = fs::canonical(host_directory, ec);
  if (ec || !fs::is_directory(root)) {
    throw RuntimeError(ErrorNumber::kPathNotFound,
                       "drive directory not found: " + host_directory.string());
  }
  drives_[drive] = root;
  current_dirs_[drive] = "\\";
}

bool DosFileSystem::is_mapped(char letter) const {
  return drives_.count(dos_name::upper(std::string(1, letter))[0]) != 0;
}

std::optional<fs::path> DosFileSystem::drive_root(char letter) const {
  const auto it = drives_.find(dos_name::upper(std::string(1, letter))[0]);
  if (it == drives_.end()) return std::nullopt;
  return it->second;
}

std::map<char, fs::path> DosFileSystem::drives() const {
  return drives_;
}

void DosFileSystem::set_current_drive(char letter) {
  const char drive = dos_name::upper(std::string(1, letter))[0];
  if (!drives_.count(drive)) {
    throw RuntimeError(ErrorNumber::kDeviceUnavailable, std::string("invalid drive ") + drive);
  }
  current_drive_ = drive;
}

// A letter that is not mapped yields the root rather than an error.
std::string DosFileSystem::current_directory(char letter) const {
  const auto it = current_dirs_.find(dos_name::upper(std::string(1, letter))[0]);
  return it == current_dirs_.end() ? "\\" : it->second;
}

std::string DosFileSystem::current_path(char letter) const {
  return std::string{dos_name::upper(std::string(1, letter))[0], ':'} + current_directory(letter);
}

// Sets the current directory of the path's own drive and leaves the current drive as it is. With D
// at \TW, "D:DATA" moves D to \TW\DATA even while C is current. A refused path or a missing
// directory gives false and changes nothing.
bool DosFileSystem::change_directory(std::string_view dos_path) {
  try {
    const DosPath path = normalise(dos_path, false);
    std::error_code ec;
    if (!fs::is_directory(host_path(path), ec)) return false;
    std::string dir;
    for (const std::string& part : path.parts)
      dir += "\\" + dos_name::upper(part);
    current_dirs_[path.drive] = dir.empty() ? "\\" : dir;
    return true;
  } catch (const RuntimeError&) {
    return false;
  }
}

// Turns typed text into a mapped drive and components from its root, working on the text alone:
// whether the components exist is left to host_path. Throws RuntimeError for empty text, an
// unmapped drive, a climb above the root or a name that is not 8.3.
DosFileSystem::DosPath DosFileSystem::normalise(std::string_view dos_path,
                                                bool allow_wildcards) const {
  const std::string_view text = trim_blanks(dos_path);
  if (text.empty()) refuse(ErrorNumber::kBadFileName, "bad file name", dos_path);
  const SplitDosPath split = split_dos_path(text);
  DosPath out;
  out.drive = split.drive.value_or(current_drive_);
  if (!drives_.count(out.drive)) refuse(ErrorNumber::kPathNotFound, "path not found", text);
  // Each drive has its own current directory, so "D:X" starts from that of D, whichever drive is
  // current.
  if (!split.absolute) out.parts = split_dos_path(current_directory(out.drive)).parts;
  for (size_t i = 0; i < split.parts.size(); ++i) {
    const std::string& part = split.parts[i];
    // "." and ".." are handled before the 8.3 test, which would refuse both for their empty base.
    if (part == ".") continue;
    if (part == "..") {
      if (out.parts.empty()) refuse(ErrorNumber::kPathNotFound, "path not found", text);
      out.parts.pop_back();
      continue;
    }
    // Wildcards can stand only in the last component: "C:\FILES\*.ZIP" passes, "C:\F*\A.ZIP" is
    // refused.
    const bool last = i + 1 == split.parts.size();
    if (!dos_name::is_valid_83(part, allow_wildcards && last)) {
      refuse(ErrorNumber::kBadFileName, "bad file name", text);
    }
    // "README." is "README": a dot with no extension after it is no part of the name.
    if (part.back() == '.') {
      out.parts.push_back(part.substr(0, part.size() - 1));
    } else {
      // The typed case is kept, which lets find_entry try the exact spelling first.
      out.parts.push_back(part);
    }
  }
  out.trailing_separator = split.trailing_separator;
  return out;
}

// Walks down from the drive's root, replacing each component by the host spelling found on disk.
// From the first missing component on, the rest is appended in upper case without a lookup, so a
// file about to be created gets an upper-case name. With "data" on disk under /srv/c,
// \DATA\new.txt gives /srv/c/data/NEW.TXT.
fs::path DosFileSystem::host_path(const DosPath& path) const {
  // at() would throw std::out_of_range for an unmapped drive; normalise has ruled that out for the
  // paths it returns.
  const fs::path& root = drives_.at(path.drive);
  fs::path host = root;
  bool existing = true;
  for (const std::string& part : path.parts) {
    const Found found = existing ? find_entry(host, part) : Found{};
    if (found.name.empty()) {
      existing = false;
      host /= dos_name::upper(part);
      continue;
    }
    host /= found.name;
    if (found.link) {
      std::error_code ec;
      const fs::path target = fs::canonical(host, ec);
      // A link may point anywhere below the same root. One that dangles is refused too, since
      // canonical fails on it. The returned path keeps the link's own name, not its target.
      if (ec || !is_within(target, root)) {
        refuse(ErrorNumber::kPathFileAccessError, "link leads off the drive", path.text());
      }
    }
  }
  return host;
}

fs::path DosFileSystem::resolve(std::string_view dos_path) const {
  const SplitDosPath split = split_dos_path(trim_blanks(dos_path));
  // Devices are looked for before normalise, so "C:\NODIR\NUL" gives the null device without the
  // directory existing, and a name with a colon is not refused as a bad file name. A trailing
  // separator makes it a directory name instead.
  if (!split.parts.empty() && !split.trailing_separator &&
      dos_name::is_device(split.parts.back())) {
    if (dos_name::is_null_device(split.parts.back())) return "/dev/null";
    refuse(ErrorNumber::kDeviceUnavailable, "device unavailable", dos_path);
  }
  return host_path(normalise(dos_path, false));
}

std::optional<fs::path> DosFileSystem::try_resolve(std::string_view dos_path) const {
  try {
    // Only RuntimeError becomes an empty result; other exceptions pass through.
    return resolve(dos_path);
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
}

std::optional<std::string> DosFileSystem::to_dos_path(const fs::path& host) const {
  std::error_code ec;
  // weakly_canonical resolves the part of the path that exists and accepts a missing tail, so a
  // file not yet created can be translated.
  const fs::path full = fs::weakly_canonical(fs::absolute(host, ec), ec);
  if (ec) return std::nullopt;
  // The drive with the deepest root holding the path wins (a drive may sit inside another).
  const std::pair<const char, fs::path>* best = nullptr;
  for (const auto& entry : drives_) {
    if (is_within(full, entry.second) &&
        (!best || std::distance(entry.second.begin(), entry.second.end()) >
                      std::distance(best->second.begin(), best->second.end()))) {
      best = &entry;
    }
  }
  if (!best) return std::nullopt;
  std::string out{best->first, ':'};
  const fs::path relative = full.lexically_relative(best->second);
  for (const fs::path& part : relative) {
    const std::string name = part.string();
    // The root itself is "." relative to itself; it adds nothing and leaves the bare "D:" that
    // gets its backslash below.
    if (name.empty() || name == ".") continue;
    // One host name that is not 8.3, anywhere below the root, leaves the whole path without a DOS
    // name.
    if (!dos_name::is_valid_83(name)) return std::nullopt;
    out += "\\" + dos_name::upper(name);
  }
  if (out.size() == 2) out += '\\';
  return out;
}

bool DosFileSystem::is_device_name(std::string_view name) {
  return dos_name::is_device(name);
}

}  // namespace tw::platform
