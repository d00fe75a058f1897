#include "qwk/protocols.h"

#include <vector>

#include "platform/shell/command_interpreter.h"
#include "qwk/door_programs.h"
#include "store/kit/colour_code.h"

namespace tw::qwk {

namespace {

using store::colour_code;

// Replies are capped here too: a reply packet is a few kilobytes.
constexpr const char* kUploadLimit = "4194304";

void show_menu(CallerLine& line, const store::BoardConfig& config) {
  line.line(colour_code(6) + "(X) Xmodem checksum       (C) Xmodem CRC");
  line.line("(Y) Ymodem                (Z) Zmodem" + colour_code(3));
  for (size_t i = 0; i < config.protocols.size(); ++i)
    line.line("            (" + std::to_string(i + 1) + ") " + config.protocols[i].menu_name);
  line.line();
  line.line(colour_code(2) + "        (Q)uit/Don't transfer" + colour_code(0));
}

}  // namespace

std::optional<std::string> choose_protocol(CallerLine& line, const store::BoardConfig& config,
                                           Direction direction) {
  show_menu(line, config);
  const bool down = direction == Direction::kDownload;
  for (;;) {
    line.line();
    line.write(colour_code(5) + "Choose protocol: [?/List]: " + colour_code(0));
    const std::optional<char> key = line.key();
    if (!key) return std::nullopt;
    if (*key >= ' ' && *key < 127) line.write(std::string(1, *key));
    switch (*key) {
      case '?':
        line.line("/Help");
        show_menu(line, config);
        continue;
      case 'Q':
        line.line("uit");
        return std::nullopt;
      case 'X':
        line.line(down ? " - Xmodem" : "modem");
        return std::string(down ? "XMODEMD.BAT" : "XMODEMU.BAT");
      case 'C':
        line.line(down ? " - Xmodem" : "RC Xmodem");
        return std::string(down ? "XMODEMD.BAT" : "CRCU.BAT");
      case 'Y':
        line.line("modem");
        return std::string(down ? "YMODEMD.BAT" : "YMODEMU.BAT");
      case 'Z':
        line.line("modem");
        return std::string(down ? "ZMODEMD.BAT" : "ZMODEMU.BAT");
      default:
        if (*key >= '1' && *key <= '9' &&
            static_cast<size_t>(*key - '0') <= config.protocols.size()) {
          const store::ExternalProtocol& p = config.protocols[static_cast<size_t>(*key - '1')];
          line.line();
          return down ? p.download_batch : p.upload_batch;
        }
        break;
    }
  }
}

bool run_protocol(CallerLine& line, DoorBoard& board, const DropFile& drop,
                  const std::string& batch, const std::string& dos_path) {
  line.line();
  line.line(colour_code(2) + "Beginning transfer now .. " + colour_code(0));
  DoorLauncher launcher;
  platform::CommandInterpreter shell(board.dos, launcher);
  shell.set_variable("TWBBS_UPLOAD_LIMIT", kUploadLimit);
  shell.set_console_writer(
      [](std::string_view) {});  // the interpreter's own words stay off the line
  const std::string rate = std::to_string(drop.port_rate);
  const platform::CommandResult result =
      shell.run_batch(board.files[store::FileNameTable::kBatch] + batch,
                      {std::to_string(drop.com_port), rate, rate, dos_path},
                      platform::ChildTerminal::kLine, line.time_up_ms());
  line.line();
  return result.exit_code == 0 && result.error.empty();
}

}  // namespace tw::qwk
