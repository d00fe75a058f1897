#pragma once
// tarnwick check: every store of a board read through the store tier's own code, with the
// repairs the board makes at start-up and when a store opens. Without --repair they are made on
// a copy of the board (taken while the board holds its writes, when it runs headless), so the
// board itself is only read; what they changed is what is damaged. With --repair they are made
// on the board, which must not be running.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace tw::host {

// One store's finding.
struct StoreFinding {
  std::string store;  // "counters BBSDATA.@SC", "mail MAIL.@SC", ...
  bool sound = true;
  std::vector<std::string> notes;  // what was found and (on the copy or the board) repaired
};

// Runs the start-up's sweeps and each store's opening, with its repairs, on the board whose
// drive C: is `root`. Throws nothing: a store that cannot be read is a finding.
[[nodiscard]] std::vector<StoreFinding> repair_stores(const std::filesystem::path& root);

// The files below root that differ between two copies of a board ("changed", "added",
// "removed" before each path, relative to root).
[[nodiscard]] std::vector<std::string> differences(const std::filesystem::path& before,
                                                   const std::filesystem::path& after);

// The tarnwick check command; returns its exit status.
[[nodiscard]] int check_board(const std::filesystem::path& board, bool repair, std::ostream& out,
                              std::ostream& errors);

}  // namespace tw::host
