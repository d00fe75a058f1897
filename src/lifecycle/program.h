#pragma once
// The board program's entry: what the host loop starts, and starts again after each call. Each
// run builds a fresh Board; the resident serial driver is the host's and outlives the runs.

#include "platform/pc/host_loop.h"

namespace tw::platform {
class Pc;
}
namespace tw::serial {
class PortDriver;
}

namespace tw::lifecycle {

[[nodiscard]] platform::ProgramEnd program_entry(platform::Pc& pc, serial::PortDriver& port);

// The host loop's program for this PC and driver.
[[nodiscard]] platform::Program board_program(serial::PortDriver& port);

}  // namespace tw::lifecycle
