#include "lifecycle/program.h"

#include <string>

#include "platform/pc.h"

namespace tw::lifecycle {

// PLACEHOLDER until the start-up lands: shows a boxed line of text and quits on a key.
platform::ProgramEnd program_entry(platform::Pc& pc) {
  const std::string message = "Tarnwick BBS: press any key to quit.";
  const std::string rule(message.size() + 2, '\xC4');
  pc.screen().view_print_reset();
  pc.screen().color(7, 0);
  pc.screen().cls();
  pc.screen().locate(11, 20);
  pc.screen().print("\xDA" + rule + "\xBF");
  pc.screen().locate(12, 20);
  pc.screen().print("\xB3 " + message + " \xB3");
  pc.screen().locate(13, 20);
  pc.screen().print("\xC0" + rule + "\xD9");
  while (pc.keyboard().inkey().empty())
    pc.wait(-1);
  pc.screen().cls();
  return platform::ProgramEnd::exit(0);
}

}  // namespace tw::lifecycle
