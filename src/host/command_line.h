#pragma once
// The tarnwick command line: init DIR, run DIR [--com1..--com4 LINE] [--rows N] [--headless],
// console DIR, check DIR [--repair], backup DIR ARCHIVE, --help.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace tw::host {

// Where the virtual modem listens for one kind of caller.
struct Endpoint {
  std::string host;  // "" for every address
  int port = 0;
  bool operator==(const Endpoint&) const = default;
};

// A COM port's line: the virtual modem answering telnet, SSH and web callers (any of them), or a
// host serial device.
struct LineSpec {
  enum class Kind { kModem, kDevice };
  Kind kind = Kind::kModem;
  std::optional<Endpoint> telnet;  // modem
  std::optional<Endpoint> ssh;     // modem
  std::optional<Endpoint> web;     // modem: the page and the browser's call
  std::filesystem::path device;    // device
  bool operator==(const LineSpec&) const = default;
};

// "telnet:HOST:PORT", "ssh:HOST:PORT" or "ws:HOST:PORT" ("telnet::PORT" for all addresses), or
// several with commas between ("telnet:127.0.0.1:2323,ssh:127.0.0.1:2222,ws:127.0.0.1:8023"),
// or a device path ("/dev/ttyS0").
[[nodiscard]] std::variant<LineSpec, std::string> parse_line_spec(const std::string& text);
[[nodiscard]] std::string describe(const LineSpec& line_spec);

struct RunOptions {
  std::filesystem::path board;
  std::array<std::optional<LineSpec>, 4> com;  // COM1..COM4 given on the command line
  int rows = 25;
  bool headless = false;
};

struct Command {
  enum class Kind { kHelp, kInit, kRun, kConsole, kCheck, kBackup };
  Kind kind = Kind::kHelp;
  std::filesystem::path board;    // init, console, check, backup
  RunOptions run;                 // run
  bool repair = false;            // check
  std::filesystem::path archive;  // backup
};

// The command, or a message saying what is wrong with the arguments.
[[nodiscard]] std::variant<Command, std::string> parse_command_line(int argc,
                                                                    const char* const* argv);
[[nodiscard]] std::string usage();

}  // namespace tw::host
