#pragma once
// tarnwick backup DIR ARCHIVE: the whole board (stores, texts, the configuration, the SSH host
// key, the file areas) as a tar archive, taken while the board runs: a headless board holds its
// writes in its wait, where no store is half-written, until the archive is written. Restoring is
// unpacking it (tar -xpf ARCHIVE -C DIR) and running tarnwick check on it.

#include <filesystem>
#include <ostream>

namespace tw::host {

// Returns the exit status.
[[nodiscard]] int backup_board(const std::filesystem::path& board,
                               const std::filesystem::path& archive, std::ostream& out,
                               std::ostream& errors);

}  // namespace tw::host
