#pragma once
// The rules of DOS names: 8.3 names and their characters, device names, the wildcard match of
// find first/next, and the splitting of a DOS path into drive and components. Pure functions on
// bytes; the file view builds on them.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_files.h"

namespace tw::platform {

namespace dos_name {

// ASCII letters upper-cased; every other byte (code page 437 included) unchanged.
[[nodiscard]] std::string upper(std::string_view text);
[[nodiscard]] std::string lower(std::string_view text);
[[nodiscard]] bool equal_ignoring_case(std::string_view a, std::string_view b);

// A path's file name (what follows its last backslash, slash or drive colon), and what comes
// before it, separator included ("C:\FILES\" of "C:\FILES\X.ZIP"; "" for a bare name).
[[nodiscard]] std::string_view file_part(std::string_view path);
[[nodiscard]] std::string_view directory_part(std::string_view path);

// A name DOS accepts: 1 to 8 characters, optionally a dot and up to 3 more, none of them a
// character DOS forbids in names. With wildcards, * and ? count as name characters.
[[nodiscard]] bool is_valid_83(std::string_view name, bool allow_wildcards = false);
[[nodiscard]] bool has_wildcards(std::string_view name);

// Whether a file name matches a pattern the way find first/next compares them: name and
// extension each padded to their width, * filling the rest of its part with ?, and ? matching
// any character there, the padding blank included ("*" alone finds only names without an
// extension; "*.*" finds all). Letters compare without regard to case.
[[nodiscard]] bool matches(std::string_view pattern, std::string_view name);

// NUL, CON, PRN, AUX, COMn, LPTn and CONS:, with or without a colon or an extension.
[[nodiscard]] bool is_device(std::string_view name);
[[nodiscard]] bool is_null_device(std::string_view name);

}  // namespace dos_name

// A DOS path taken apart: "C:\TWBBS\DATA\" gives drive C, absolute, {TWBBS, DATA}, trailing
// separator. Forward slashes count as backslashes; empty components (doubled separators) are
// dropped. Nothing is validated or resolved here.
struct SplitDosPath {
  std::optional<char> drive;  // upper case
  bool absolute = false;
  std::vector<std::string> parts;
  bool trailing_separator = false;
};
[[nodiscard]] SplitDosPath split_dos_path(std::string_view path);

// A normalised DOS path: a mapped drive and the components from its root, upper case, with no
// "." or "..".
struct DosFileSystem::DosPath {
  char drive = 'C';
  std::vector<std::string> parts;
  bool trailing_separator = false;
  [[nodiscard]] std::string text() const;  // "C:\TWBBS\DATA"
};

// Whether a host path is a drive's root or lies below it (both canonical): what keeps a DOS
// name, or a link it meets, on its drive.
[[nodiscard]] bool is_within(const std::filesystem::path& inner,
                             const std::filesystem::path& outer);

}  // namespace tw::platform
