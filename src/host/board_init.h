#pragma once
// tarnwick init: lays down a new board whose configuration the start-up accepts.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tw::host {

// Lays down a board in dir (created if missing): dir is drive C: and the board lives in
// dir/TWBBS: CONFIG.@SC, BBSDATA.@SC, the board's directories, the default content built into
// the program (RESPONSE.TXT and the rest, each in its place under TWBBS), RESPONSE.@SC built
// from RESPONSE.TXT, RESP.EXE, a copy of the resp program, and XFER.EXE, a copy of the transfer
// helper xfer that the protocol batch files run. Returns a message when it cannot, in particular
// when dir already holds a board, a file it would write is there already, or resp or xfer cannot
// be found; nothing that exists is overwritten.
[[nodiscard]] std::optional<std::string> init_board(const std::filesystem::path& dir);
// The same with the resp program to install given (nullopt: none found), and the transfer
// helper (nullopt: none is installed, for boards that never run a transfer).
[[nodiscard]] std::optional<std::string> init_board(
    const std::filesystem::path& dir, const std::optional<std::filesystem::path>& resp,
    const std::optional<std::filesystem::path>& xfer = std::nullopt);

// A program of the board's (resp, xfer) beside the running tarnwick, if it is there.
[[nodiscard]] std::optional<std::filesystem::path> tool_beside_this_program(std::string_view name);

// The CONFIG.@SC and BBSDATA.@SC a new board gets.
[[nodiscard]] std::string default_config_text();
[[nodiscard]] std::string default_counters_text();

}  // namespace tw::host
