#pragma once
// tarnwick run: wires the real PC (system clock, the console in this terminal or headless, the
// board directory as drive C:, the lines on the COM ports) and runs the board in the host loop.

#include "host/command_line.h"

namespace tw::host {

// Returns the process exit status.
[[nodiscard]] int run_board(const RunOptions& options);

}  // namespace tw::host
