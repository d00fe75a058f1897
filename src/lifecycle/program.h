#pragma once
// The board program's entry: what the host loop starts, and starts again after each call.

#include "platform/host_loop.h"

namespace tw::platform {
class Pc;
}

namespace tw::lifecycle {

[[nodiscard]] platform::ProgramEnd program_entry(platform::Pc& pc);

}  // namespace tw::lifecycle
