#pragma once
// The drives of the board's PC as a child program sees them: TWBBS_DRIVES ("C=/abs/path;
// D=/abs/path") names each drive's host directory. Without it, the current directory is taken
// to be C:\TWBBS, so its parent is drive C:.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tw::tools {

struct DriveMap {
  std::map<char, std::filesystem::path> roots;  // upper-case letter -> host directory
  std::optional<char> current_drive;            // the drive holding the current directory
};

// The map from the environment's value (null when unset) and the current directory, or a
// message saying what is wrong with the value.
[[nodiscard]] std::variant<DriveMap, std::string> make_drive_map(
    const char* drives_variable, const std::filesystem::path& current_directory);

// The host path of a DOS path ("C:\TWBBS\DATA\", "\TWBBS\X", "DATA\"): existing names are found
// whatever their case, missing ones are taken in upper case. A path without a drive is on the
// current drive, and one without a leading backslash is relative to the current directory.
// A message when the drive is not mapped or the path climbs above a drive's root.
[[nodiscard]] std::variant<std::filesystem::path, std::string> host_path(
    const DriveMap& drives, std::string_view dos_path,
    const std::filesystem::path& current_directory);

// The entry of a directory whose name equals name without regard to case, if any.
[[nodiscard]] std::optional<std::filesystem::path> find_entry(const std::filesystem::path& dir,
                                                              std::string_view name);

}  // namespace tw::tools
