#pragma once
// The lines on the PC's COM ports: for each port the --comN flag, else the settings file's comN
// key, else nothing. A telnet or SSH line is the virtual modem; a device path is a host serial
// port. A line that cannot be opened is reported and left out, and the board runs without it
// (local logons still work).

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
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

// Why the board's modem would have no line: the configuration (CONFIG.@SC's bytes) puts the
// modem on a COM port that no line is wired to, so the wait screen would talk to an empty port
// and the callers of the other lines would hear the busy text for ever. Empty when the wiring
// fits, when there is no modem (port speed 0), and when the configuration cannot be read or
// names a port outside COM1 to COM4 (the board's start-up refuses those itself).
[[nodiscard]] std::string unwired_modem_port(std::string_view config_bytes,
                                             const std::array<std::optional<LineSpec>, 4>& specs);

struct ComLine {
  int com = 0;  // 1..4
  LineSpec line_spec;
  std::unique_ptr<platform::LineBackend> backend;
};

// The file of the board's SSH host key, in the board directory beside tarnwick.conf.
inline constexpr const char* kSshHostKeyFile = "ssh_host_ed25519_key";

// Where a web line's page comes from: the board directory's web/ folder when the sysop has made
// one, else the page built with the board; and its title, the board's name from CONFIG.@SC
// (code page 437; "Tarnwick BBS" when it cannot be read).
struct WebPageSource {
  std::filesystem::path folder;
  std::string title;
};
[[nodiscard]] WebPageSource web_page_source(const std::filesystem::path& board,
                                            std::string_view config_bytes);

// Opens the lines; each that fails is reported on `messages` ("COM1: cannot listen on ...").
// A modem line whose SSH or web side cannot open answers on its other sides, if it has any. The
// SSH host key is `ssh_host_key` (made there the first time); its fingerprint is reported too,
// so the sysop can publish it. The web side serves `web_page`. The lines keep a reference to
// `clock`, which must outlive them (the PC's own clock).
[[nodiscard]] std::vector<ComLine> open_lines(const std::array<std::optional<LineSpec>, 4>& specs,
                                              const platform::ModemSettings& modem,
                                              const std::filesystem::path& ssh_host_key,
                                              const WebPageSource& web_page,
                                              const platform::Clock& clock, std::ostream& messages);

// Hands the lines to the PC, which keeps them for the life of the process, and shows their
// state on the host line ("COM1 idle on telnet 127.0.0.1:2323"), with an SSH line's key
// fingerprint among the host line's notes ("COM1 SSH key SHA256:..."), shown only whole.
void attach_lines(platform::Pc& pc, std::vector<ComLine> lines);

}  // namespace tw::host
