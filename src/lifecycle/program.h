#pragma once
// The board program's entry: what the host loop starts, and starts again after each call. Each
// run builds a fresh Board; the resident serial driver is the host's and outlives the runs.

#include "board/host_allowances.h"
#include "platform/pc/host_loop.h"

namespace tw::platform {
class Pc;
}
namespace tw::serial {
class PortDriver;
}

namespace tw::lifecycle {

// One run of the board; `host` is what the host settings allow it.
[[nodiscard]] platform::ProgramEnd program_entry(platform::Pc& pc, serial::PortDriver& port,
                                                 const board::HostAllowances& host = {});

// The host loop's program for this PC and driver, each run with the same allowances.
[[nodiscard]] platform::Program board_program(serial::PortDriver& port,
                                              const board::HostAllowances& host = {});

}  // namespace tw::lifecycle
