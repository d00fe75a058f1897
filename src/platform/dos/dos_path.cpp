/*
 * Validates, compares and takes apart DOS names and paths as byte strings. Matching goes through
 * fcb_form, which turns pattern and name into 11 upper-case bytes that can be compared position by
 * position. Device checks work on the stem before the first dot, so an extension does not hide a
 * device. split_dos_path only cuts a path up, is_valid_83 judges a single component, and
 * DosPath::text joins components again. file_part and directory_part return views into the
 * caller's text, which must outlive them.
 */
#include "platform/dos/dos_path.h"

#include <algorithm>
#include <array>

namespace tw::platform {

namespace dos_name {

namespace {

char upper_char(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Characters DOS refuses in a file name, besides the control characters and the blank.
bool is_forbidden(char c, bool allow_wildcards) {
  // Where char is signed, a byte from 0x80 up is negative and would pass for a control character;
  // the cast keeps such letters allowed.
  const auto u = static_cast<unsigned char>(c);
  if (u < 0x20 || u == 0x7F || c == ' ') return true;
  if (c == '*' || c == '?') return !allow_wildcards;
  static constexpr std::string_view kForbidden = "\"*+,/:;<=>?[\\]|";
  return kForbidden.find(c) != std::string_view::npos;
}

// One part of a name (the 8 or the 3) as the directory entry holds it, padded with blanks, with
// * widened to ? up to the end of the part.
std::string pad_part(std::string_view part, size_t width) {
  std::string out;
  for (char c : part) {
    // Characters beyond the width are dropped, so a part of ten characters compares by its first
    // eight.
    if (out.size() == width) break;
    if (c == '*') {
      out.append(width - out.size(), '?');
      break;
    }
    out += upper_char(c);
  }
  out.append(width - out.size(), ' ');
  return out;
}

std::string fcb_form(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  return pad_part(base, 8) + pad_part(ext, 3);
}

std::string_view device_stem(std::string_view name) {
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  return name.substr(0, name.find('.'));
}

}  // namespace

std::string_view file_part(std::string_view path) {
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string_view directory_part(std::string_view path) {
  // file_part returns a tail of the path, so the difference in length is exactly the prefix before
  // it.
  return path.substr(0, path.size() - file_part(path).size());
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = upper_char(c);
  return out;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // The sizes must be compared first, because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return upper_char(x) == upper_char(y);
         });
}

bool is_valid_83(std::string_view name, bool allow_wildcards) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  // The length test already stops "A.TXT.BAK"; this one catches a short second dot, as in "A.B.C",
  // whose extension "B.C" is three long.
  if (ext.find('.') != std::string_view::npos) return false;
  return std::none_of(base.begin(), base.end(),
                      [&](char c) { return is_forbidden(c, allow_wildcards); }) &&
         std::none_of(ext.begin(), ext.end(),
                      [&](char c) { return is_forbidden(c, allow_wildcards); });
}

bool has_wildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

bool matches(std::string_view pattern, std::string_view name) {
  const std::string p = fcb_form(pattern);
  const std::string n = fcb_form(name);
  // Both forms are 11 long, so one index serves both. "*" has blanks at 8 to 10 and so fails on
  // "README.TXT" at index 8.
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

bool is_device(std::string_view name) {
  static constexpr std::array<std::string_view, 12> kDevices = {
      "NUL", "CON", "PRN", "AUX", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  const std::string stem = upper(device_stem(name));
  if (std::find(kDevices.begin(), kDevices.end(), stem) != kDevices.end()) return true;
  // The console device of the board's run-time is written with its colon.
  return equal_ignoring_case(name, "CONS:");
}

bool is_null_device(std::string_view name) {
  return upper(device_stem(name)) == "NUL";
}

}  // namespace dos_name

SplitDosPath split_dos_path(std::string_view path) {
  SplitDosPath out;
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    out.drive = dos_name::upper(path.substr(0, 1))[0];
    path.remove_prefix(2);
  }
  auto is_separator = [](char c) { return c == '\\' || c == '/'; };
  // Tested after the drive is removed: "C:FILES" has a drive but is relative, "C:\FILES" is
  // absolute.
  out.absolute = !path.empty() && is_separator(path.front());
  out.trailing_separator = !path.empty() && is_separator(path.back());
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !is_separator(path[end]))
      ++end;
    if (end > start) out.parts.emplace_back(path.substr(start, end - start));
    // Skips the separator; at the end of the text this puts start past size(), which ends the
    // loop.
    start = end + 1;
  }
  return out;
}

std::string DosFileSystem::DosPath::text() const {
  std::string out{drive, ':'};
  // A root has no components to bring a backslash, so it gets its own: "C:\".
  if (parts.empty()) out += '\\';
  for (const std::string& part : parts) {
    out += '\\';
    out += part;
  }
  return out;
}

}  // namespace tw::platform
