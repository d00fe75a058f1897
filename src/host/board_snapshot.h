#pragma once
// A running board and a copy of it. A board that runs holds a lock on its directory for as long
// as it runs (and a killed one lets it go with its process), so the tools that look after the
// stores know whether it runs. A headless board also holds its writes while a copy is taken:
// it stays in its wait, where no store is half-written, until the copy's connection closes.

#include <filesystem>
#include <optional>
#include <string>

namespace tw::host {

// The run's lock on its board directory: a descriptor to keep open, or -1 when another process
// holds it (the board runs already).
[[nodiscard]] int lock_board_directory(const std::filesystem::path& board);
[[nodiscard]] bool board_is_running(const std::filesystem::path& board);

// The board's writes held for as long as this lives. Empty (held() false) when the board does
// not run headless; `error` says why when it runs but would not hold.
class WriteHold {
 public:
  WriteHold(const std::filesystem::path& board, std::string& error);
  ~WriteHold();
  WriteHold(const WriteHold&) = delete;
  WriteHold& operator=(const WriteHold&) = delete;
  [[nodiscard]] bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The board's stores and files as they stand: everything below `board` but the console's socket,
// copied to `to` (made here). nullopt, or what failed.
[[nodiscard]] std::optional<std::string> copy_board(const std::filesystem::path& board,
                                                    const std::filesystem::path& to);

// A copy of a board that is as sound as the board: taken under a WriteHold when the board runs
// headless, directly when it does not run. A board that runs with its console in a terminal
// cannot hold its writes; that is refused.
[[nodiscard]] std::optional<std::string> snapshot_board(const std::filesystem::path& board,
                                                        const std::filesystem::path& to);

}  // namespace tw::host
