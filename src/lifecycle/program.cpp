#include "lifecycle/program.h"

#include "platform/pc.h"

namespace tw::lifecycle {

// PLACEHOLDER until the start-up lands: shows the empty screen and quits on a key.
platform::ProgramEnd program_entry(platform::Pc& pc) {
  pc.screen().view_print_reset();
  pc.screen().color(7, 0);
  pc.screen().cls();
  pc.screen().locate(12, 22);
  pc.screen().print("Tarnwick BBS: press any key to quit.");
  while (pc.keyboard().inkey().empty())
    pc.wait(-1);
  pc.screen().cls();
  return platform::ProgramEnd::exit(0);
}

}  // namespace tw::lifecycle
