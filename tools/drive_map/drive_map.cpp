/*
 * Turns DOS paths into host paths in two stages. make_drive_map parses the drive list into a table
 * of roots and picks the current drive; host_path then reduces a DOS path to components below one
 * of those roots and resolves them on disk one at a time through find_entry. Both need the same
 * current directory, since a relative path is joined to it only when it lies on the drive chosen
 * as current. Malformed input comes back as message text in the variant.
 */
#include "drive_map/drive_map.h"

#include <system_error>
#include <vector>

namespace tw::tools {
namespace fs = std::filesystem;
namespace {

// Folds ASCII letters only, whatever the locale, so other bytes in a name must match exactly.
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

std::vector<std::string> split_components(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : path) {
    if (c == '\\' || c == '/') {
      // Empty components are dropped, so doubled and trailing separators don't matter: "DATA\\X\"
      // gives DATA and X.
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// Is path inside root (or root itself)? Both are made absolute and normal first.
std::optional<fs::path> relative_inside(const fs::path& path, const fs::path& root) {
  const fs::path p = fs::absolute(path).lexically_normal();
  const fs::path r = fs::absolute(root).lexically_normal();
  const fs::path rel = p.lexically_relative(r);
  // The test is purely lexical and follows no symlinks. Against root /srv/c, /srv/d becomes ../d
  // and is refused by its first component.
  if (rel.empty() || *rel.begin() == "..") return std::nullopt;
  // The root itself becomes an empty path, so a caller looping over it adds no components.
  return rel == "." ? fs::path() : rel;
}

}  // namespace

std::optional<fs::path> find_entry(const fs::path& dir, std::string_view name) {
  std::error_code ec;
  // An exact match wins when names differ only in case; otherwise the first match in directory
  // order is taken.
  if (fs::exists(dir / std::string(name), ec)) return dir / std::string(name);
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (same_name(it->path().filename().string(), name)) return it->path();
  }
  return std::nullopt;
}

std::variant<DriveMap, std::string> make_drive_map(const char* drives_variable,
                                                   const fs::path& current_directory) {
  DriveMap map;
  if (drives_variable == nullptr) {
    map.roots['C'] = fs::absolute(current_directory).lexically_normal().parent_path();
    map.current_drive = 'C';
    return map;
  }
  std::string_view rest(drives_variable);
  while (!rest.empty()) {
    const size_t end = rest.find(';');
    const std::string_view entry = rest.substr(0, end);
    // npos must be tested first: npos + 1 wraps to 0, and the last entry would be parsed forever.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (entry.empty()) continue;
    const char letter = upper(entry[0]);
    if (entry.size() < 3 || letter < 'A' || letter > 'Z' || entry[1] != '=' || entry[2] != '/') {
      return "TWBBS_DRIVES: \"" + std::string(entry) +
             "\" is not a drive letter, \"=\" and an absolute path";
    }
    // A letter given twice keeps its last root.
    map.roots[letter] = fs::path(std::string(entry.substr(2))).lexically_normal();
  }
  size_t best = 0;
  for (const auto& [letter, root] : map.roots) {
    const auto rel = relative_inside(current_directory, root);
    const size_t length = root.string().size();
    // The longest containing root wins: with C=/srv and D=/srv/d, a current directory of /srv/d/x
    // is on D. If no root contains it, current_drive stays empty.
    if (rel && length >= best) {
      best = length;
      map.current_drive = letter;
    }
  }
  return map;
}

std::variant<fs::path, std::string> host_path(const DriveMap& drives, std::string_view dos_path,
                                              const fs::path& current_directory) {
  std::optional<char> drive = drives.current_drive;
  std::string_view rest = dos_path;
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = upper(rest[0]);
    rest.remove_prefix(2);
  }
  if (!drive || !drives.roots.count(*drive)) {
    return "drive " +
           (drive ? std::string(1, *drive) + ":" : std::string("of ") + std::string(dos_path)) +
           " is not mapped (TWBBS_DRIVES names the drives)";
  }
  const fs::path& root = drives.roots.at(*drive);
  std::vector<std::string> parts;
  if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) {
    // Relative: from the current directory when it is on this drive, else from the root.
    if (drive == drives.current_drive) {
      if (const auto rel = relative_inside(current_directory, root)) {
        for (const auto& part : *rel)
          parts.push_back(part.string());
      }
    }
  }
  for (const std::string& part : split_components(rest)) {
    if (part == ".") continue;
    if (part == "..") {
      // The current directory's components are already in parts, so from C:\TWBBS one ".." reaches
      // the root and a second fails here.
      if (parts.empty()) return "\"" + std::string(dos_path) + "\" climbs above the drive's root";
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  fs::path host = root;
  for (const std::string& part : parts) {
    // Each lookup needs the real spelling of its parent, hence the walk from the root down.
    if (const auto found = find_entry(host, part)) {
      host = *found;
    } else {
      std::string name = part;
      for (char& c : name)
        c = upper(c);
      host /= name;
    }
  }
  return host;
}

}  // namespace tw::tools
