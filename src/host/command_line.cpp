/*
 * Turns the program's arguments into a Command, and the text of a COM line into a LineSpec and
 * back. parse_command_line picks the command from the first word and hands the --com values to
 * parse_line_spec, which splits them at the commas and gives the parts to parse_endpoint. Errors
 * travel up as the string side of a variant, worded for the sysop, and nothing here prints or
 * opens anything. describe writes a LineSpec in the form parse_line_spec reads.
 */
#include "host/command_line.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

namespace tw::host {
namespace {

// Takes the whole text or nothing: "25x", " 25", "+25", an empty text and a number too big for an
// int give nullopt. A minus sign is accepted, so callers check the range themselves.
std::optional<int> parse_int(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "HOST:PORT" after a listener's kind, with an IPv6 host in brackets.
std::variant<Endpoint, std::string> parse_endpoint(const std::string& text,
                                                   const std::string& kind) {
  const std::string rest = text.substr(kind.size() + 1);
  // The last colon splits host from port because an IPv6 host has colons of its own: "[::1]:2323"
  // splits at index 5 into "[::1]" and 2323. In ":2323" the colon is at 0, which leaves the host
  // empty, meaning every address.
  const size_t colon = rest.rfind(':');
  if (colon == std::string::npos) return "expected " + kind + ":HOST:PORT, got \"" + text + "\"";
  Endpoint endpoint;
  endpoint.host = rest.substr(0, colon);
  if (endpoint.host.size() >= 2 && endpoint.host.front() == '[' && endpoint.host.back() == ']') {
    endpoint.host = endpoint.host.substr(1, endpoint.host.size() - 2);
  }
  const auto port = parse_int(std::string_view(rest).substr(colon + 1));
  if (!port || *port < 1 || *port > 65535) {
    return "the port in \"" + text + "\" must be a number from 1 to 65535";
  }
  endpoint.port = *port;
  return endpoint;
}

// Puts back the brackets parse_endpoint took off, so that host ::1 and port 2323 give
// telnet:[::1]:2323.
std::string describe(const std::string& kind, const Endpoint& endpoint) {
  const bool v6 = endpoint.host.find(':') != std::string::npos;
  return kind + ":" + (v6 ? "[" + endpoint.host + "]" : endpoint.host) + ":" +
         std::to_string(endpoint.port);
}

}  // namespace

std::variant<LineSpec, std::string> parse_line_spec(const std::string& text) {
  LineSpec line_spec;
  // A leading slash settles it before any split, so a device path may hold commas, and a device
  // cannot share a port with modem parts.
  if (!text.empty() && text.front() == '/') {
    line_spec.kind = LineSpec::Kind::kDevice;
    line_spec.device = text;
    return line_spec;
  }
  const std::string what =
      "a line is telnet:HOST:PORT, ssh:HOST:PORT, ws:HOST:PORT, several with commas between, or "
      "a device path such as /dev/ttyS0, not \"" +
      text + "\"";
  line_spec.kind = LineSpec::Kind::kModem;
  size_t from = 0;
  do {
    // Without a further comma the part runs to the end, and from becomes size + 1, which ends the
    // loop. A trailing comma leaves from equal to size, so one more pass sees an empty part and
    // refuses the text; an empty text fails the same way on the first pass.
    const size_t comma = std::min(text.find(',', from), text.size());
    const std::string part = text.substr(from, comma - from);
    from = comma + 1;
    std::optional<Endpoint>* slot = nullptr;
    std::string kind;
    if (part.rfind("telnet:", 0) == 0) {
      slot = &line_spec.telnet;
      kind = "telnet";
    } else if (part.rfind("ssh:", 0) == 0) {
      slot = &line_spec.ssh;
      kind = "ssh";
    } else if (part.rfind("ws:", 0) == 0) {
      slot = &line_spec.web;
      kind = "ws";
    } else {
      return what;
    }
    if (*slot) return "\"" + text + "\" names " + kind + " twice";
    auto endpoint = parse_endpoint(part, kind);
    if (auto* error = std::get_if<std::string>(&endpoint)) return *error;
    *slot = std::get<Endpoint>(endpoint);
  } while (from <= text.size());
  return line_spec;
}

std::string describe(const LineSpec& line_spec) {
  if (line_spec.kind == LineSpec::Kind::kDevice) return line_spec.device.string();
  std::string text;
  // The order is fixed at telnet, ssh, ws, whatever order the text had, and a later part brings
  // its comma only when something stands before it.
  if (line_spec.telnet) text = describe("telnet", *line_spec.telnet);
  if (line_spec.ssh) text += (text.empty() ? "" : ",") + describe("ssh", *line_spec.ssh);
  if (line_spec.web) text += (text.empty() ? "" : ",") + describe("ws", *line_spec.web);
  return text;
}

std::string usage() {
  // The line addresses and the 25 rows named here repeat default_host_settings_text and
  // RunOptions, so a changed default must be changed here too.
  return "Usage:\n"
         "  tarnwick init DIR\n"
         "      Lays down a new board in DIR (DIR becomes drive C:, the board lives in\n"
         "      DIR/TWBBS). Refuses to touch a directory that already holds a board.\n"
         "  tarnwick run DIR [--com1 LINE] ... [--com4 LINE] [--rows 25|43|50] [--headless]\n"
         "      Runs the board in DIR with the sysop's console in this terminal.\n"
         "      LINE is the virtual modem, answering telnet callers on telnet:HOST:PORT,\n"
         "      SSH callers on ssh:HOST:PORT and web browsers on ws:HOST:PORT, any of them\n"
         "      with commas between (a new board answers on telnet:127.0.0.1:2323,\n"
         "      ssh:127.0.0.1:2222,ws:127.0.0.1:8023), or a serial device such as\n"
         "      /dev/ttyS0 with a real modem on it.\n"
         "      --rows     the height of the PC screen (default 25)\n"
         "      --headless run without a console in this terminal: the screen is kept and\n"
         "                 offered to `tarnwick console DIR` (the way a service runs)\n"
         "  tarnwick console DIR\n"
         "      Attaches this terminal to the console of the board running headless in DIR.\n"
         "      Ctrl-] detaches and leaves the board running.\n"
         "  tarnwick check DIR [--repair]\n"
         "      Reads every store of the board in DIR and says what is sound and what is\n"
         "      damaged (exit status 0 when all is sound); --repair makes the repairs the\n"
         "      board makes itself, while the board is stopped.\n"
         "  tarnwick backup DIR ARCHIVE\n"
         "      Writes a consistent copy of the whole board to ARCHIVE (a .tar file), also\n"
         "      while the board runs.\n"
         "  tarnwick --help\n";
}

std::variant<Command, std::string> parse_command_line(int argc, const char* const* argv) {
  // Skips the program's name, so argc must be at least 1.
  std::vector<std::string> args(argv + 1, argv + argc);
  Command command;
  if (args.empty()) return "no command given\n\n" + usage();
  const auto asks_for_help = [](const std::string& a) { return a == "--help" || a == "-h"; };
  // Help wins over everything else on the line, even over a wrong option before it. The bare word
  // help counts only in first place, so a board directory may have that name.
  if (args[0] == "help" || std::any_of(args.begin(), args.end(), asks_for_help)) {
    command.kind = Command::Kind::kHelp;
    return command;
  }
  if (args[0] == "init") {
    if (args.size() != 2) return "init takes exactly one directory\n\n" + usage();
    command.kind = Command::Kind::kInit;
    command.board = args[1];
    return command;
  }
  if (args[0] == "console" || args[0] == "check" || args[0] == "backup") {
    const std::string& name = args[0];
    std::vector<std::string> rest;
    for (size_t i = 1; i < args.size(); ++i) {
      if (name == "check" && args[i] == "--repair") {
        command.repair = true;
      } else if (args[i].rfind("-", 0) == 0) {
        return "unknown option \"" + args[i] + "\"\n\n" + usage();
      } else {
        rest.push_back(args[i]);
      }
    }
    const size_t wanted = name == "backup" ? 2 : 1;
    if (rest.size() != wanted) {
      return name +
             (wanted == 2 ? " takes the board directory and the archive"
                          : " takes exactly one board directory") +
             "\n\n" + usage();
    }
    command.kind = name == "console" ? Command::Kind::kConsole
                   : name == "check" ? Command::Kind::kCheck
                                     : Command::Kind::kBackup;
    command.board = rest[0];
    if (wanted == 2) command.archive = rest[1];
    return command;
  }
  if (args[0] != "run") return "unknown command \"" + args[0] + "\"\n\n" + usage();

  command.kind = Command::Kind::kRun;
  bool have_dir = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The length test keeps arg[5] in range and shuts out "--com12"; "--com5" fails the digit test
    // and ends as an unknown option.
    const bool is_com =
        arg.size() == 6 && arg.rfind("--com", 0) == 0 && arg[5] >= '1' && arg[5] <= '4';
    if (is_com || arg == "--rows") {
      if (i + 1 >= args.size()) return arg + " needs a value\n\n" + usage();
      // The next argument is taken as the value whatever it looks like, and ++i keeps the loop
      // from reading it again as a directory.
      const std::string& value = args[++i];
      if (is_com) {
        auto line_spec = parse_line_spec(value);
        if (auto* error = std::get_if<std::string>(&line_spec)) return arg + ": " + *error;
        // '1' to '4' become index 0 to 3. A port given twice keeps the later line.
        command.run.com[static_cast<size_t>(arg[5] - '1')] = std::get<LineSpec>(line_spec);
      } else {
        const auto rows = parse_int(value);
        if (!rows || (*rows != 25 && *rows != 43 && *rows != 50)) {
          return "--rows must be 25, 43 or 50, not \"" + value + "\"";
        }
        command.run.rows = *rows;
      }
    } else if (arg == "--headless") {
      command.run.headless = true;
    } else if (arg.rfind("-", 0) == 0) {
      return "unknown option \"" + arg + "\"\n\n" + usage();
    } else if (!have_dir) {
      // For run the directory goes to command.run.board; command.board stays empty.
      command.run.board = arg;
      have_dir = true;
    } else {
      return "run takes one board directory, but \"" + arg + "\" was given as well";
    }
  }
  if (!have_dir) return "run needs the board directory\n\n" + usage();
  return command;
}

}  // namespace tw::host
