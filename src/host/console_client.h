#pragma once
// tarnwick console DIR: this terminal attached to the console of the board running headless in
// DIR. The board keeps the screen; this side draws what it is sent, with the same renderer as
// the console of `tarnwick run`, and sends the sysop's keys. Ctrl-] detaches and leaves the board
// running. A console already attached keeps the board unless the sysop, asked, takes it over.

#include <filesystem>

namespace tw::host {

// The key that detaches, as the sysop types it and as the host line names it.
inline constexpr char kDetachKey = 0x1D;  // Ctrl-]
inline constexpr const char* kDetachKeyName = "Ctrl-]";

// Returns the process exit status: 0 after a detach, 1 when the console could not be had or the
// board stopped.
[[nodiscard]] int attach_console(const std::filesystem::path& board);

}  // namespace tw::host
