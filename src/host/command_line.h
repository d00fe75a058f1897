#pragma once
// The tarnwick command line: init DIR, run DIR [--com1..--com4 LINE] [--rows N] [--headless],
// --help.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace tw::host {

// A COM port's line: a virtual modem answering telnet callers, or a host serial device.
struct LineSpec {
  enum class Kind { kTelnet, kDevice };
  Kind kind = Kind::kTelnet;
  std::string host = "127.0.0.1";  // telnet
  int port = 2323;                 // telnet
  std::filesystem::path device;    // device
  bool operator==(const LineSpec&) const = default;
};

// "telnet:HOST:PORT", "telnet::PORT" (all addresses), or a device path ("/dev/ttyS0").
[[nodiscard]] std::variant<LineSpec, std::string> parse_line_spec(const std::string& text);
[[nodiscard]] std::string describe(const LineSpec& line_spec);

struct RunOptions {
  std::filesystem::path board;
  std::array<std::optional<LineSpec>, 4> com;  // COM1..COM4 given on the command line
  int rows = 25;
  bool headless = false;
};

struct Command {
  enum class Kind { kHelp, kInit, kRun };
  Kind kind = Kind::kHelp;
  std::filesystem::path board;  // init
  RunOptions run;               // run
};

// The command, or a message saying what is wrong with the arguments.
[[nodiscard]] std::variant<Command, std::string> parse_command_line(int argc,
                                                                    const char* const* argv);
[[nodiscard]] std::string usage();

}  // namespace tw::host
