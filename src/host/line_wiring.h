#pragma once
// The lines on the PC's COM ports: for each port the --comN flag, else the settings file's comN
// key, else nothing. A telnet line is the virtual modem; a device path is a host serial port. A
// line that cannot be opened is reported and left out, and the board runs without it (local
// logons still work).

#include <array>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "host/command_line.h"
#include "host/host_settings.h"
#include "platform/core/clock.h"
#include "platform/line/line_backend.h"
#include "platform/modem/modem_settings.h"

namespace tw::platform {
class Pc;
}

namespace tw::host {

// The line each port is to get (index 0 is COM1), or a message naming the bad comN key.
[[nodiscard]] std::variant<std::array<std::optional<LineSpec>, 4>, std::string> line_specs(
    const RunOptions& options, const HostSettings& settings);

struct ComLine {
  int com = 0;  // 1..4
  LineSpec line_spec;
  std::unique_ptr<platform::LineBackend> backend;
};

// Opens the lines; each that fails is reported on `messages` ("COM1: cannot listen on ...").
// The lines keep a reference to `clock`, which must outlive them (the PC's own clock).
[[nodiscard]] std::vector<ComLine> open_lines(const std::array<std::optional<LineSpec>, 4>& specs,
                                              const platform::ModemSettings& modem,
                                              const platform::Clock& clock, std::ostream& messages);

// Hands the lines to the PC, which keeps them for the life of the process, and shows their
// state on the host line ("COM1 telnet 127.0.0.1:2323 idle").
void attach_lines(platform::Pc& pc, std::vector<ComLine> lines);

}  // namespace tw::host
