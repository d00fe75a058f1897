#pragma once
// tarnwick init: lays down a new board whose configuration the start-up accepts.

#include <filesystem>
#include <optional>
#include <string>

namespace tw::host {

// Lays down a board in dir (created if missing): dir is drive C: and the board lives in
// dir/TWBBS. Returns a message when it cannot, in particular when dir already holds a board;
// nothing that exists is overwritten.
[[nodiscard]] std::optional<std::string> init_board(const std::filesystem::path& dir);

// The CONFIG.@SC and BBSDATA.@SC a new board gets.
[[nodiscard]] std::string default_config_text();
[[nodiscard]] std::string default_counters_text();

}  // namespace tw::host
