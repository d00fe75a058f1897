#pragma once
// The file section of a new board: the sysop directory, a first directory for everyone, and in
// it one small file, so a caller can list, view and download at once.

#include <string>

#include "store/system/board_config.h"

namespace tw::platform {
class Clock;
}

namespace tw::xferbase {

struct NewFileSection {
  std::string directory_list;  // DIRDATA.@SC, in the data directory
  std::string sysop_list;      // DIR.1, in the file directory
  std::string first_list;      // DIR.2, in the file directory
};

// The welcome file's name in the file directory (the board's content puts it there).
inline constexpr const char* kWelcomeFile = "TARNWICK.ZIP";
// The directories and their creation counter the counters of a new board must carry.
inline constexpr int16_t kNewBoardDirectories = 2;

// The welcome file is uploaded at the clock's time.
[[nodiscard]] NewFileSection new_file_section(const store::BoardConfig& config,
                                              const platform::Clock& clock);

}  // namespace tw::xferbase
