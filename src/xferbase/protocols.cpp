// The protocol menus and the running of a protocol batch file on the caller's line.

#include "xferbase/protocols.h"

#include <algorithm>

#include "board/board.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"
#include "store/kit/number_text.h"
#include "terminal/colour_codes.h"
#include "terminal/command_loop.h"
#include "terminal/input_keys.h"
#include "terminal/key_wait.h"
#include "terminal/output.h"

namespace tw::xferbase {

using terminal::colour;
using terminal::new_line;
using terminal::print_line;
using terminal::print_text;

namespace {

enum class Direction : uint8_t { kDownload, kBatchDownload, kUpload };

// The variable that tells the helper how large an upload may grow.
constexpr const char* kUploadLimitVariable = "TWBBS_UPLOAD_LIMIT";

void show_menu(board::Board& board, Direction direction) {
  if (direction == Direction::kBatchDownload) {
    print_line(board, colour(6) + "(Y) Ymodem                (Z) Zmodem");
  } else {
    print_line(board, colour(6) + "(X) Xmodem checksum       (C) Xmodem CRC");
    print_line(board, "(Y) Ymodem                (Z) Zmodem" + colour(3));
    const auto& extra = board.config.protocols;
    for (size_t i = 0; i < extra.size(); ++i) {
      terminal::tab_to(board, 13);
      print_line(board, "(" + std::to_string(i + 1) + ") " + extra[i].menu_name);
    }
  }
  new_line(board);
  print_line(board, colour(2) + "        (Q)uit/Don't transfer" + colour(0));
}

// The batch file the caller chose, or "" after Q (or the end of the call).
std::string ask_protocol(board::Board& board, Direction direction) {
  show_menu(board, direction);
  const bool batch = direction == Direction::kBatchDownload;
  const bool upload = direction == Direction::kUpload;
  std::string chosen;
  const auto choose = [&chosen](std::string batch_file) {
    return [&chosen, batch_file = std::move(batch_file)](board::Board& b) {
      new_line(b);
      chosen = batch_file;
      return terminal::Flow::kLeave;
    };
  };
  terminal::Menu menu{
      .prompt =
          [](board::Board& b) {
            new_line(b);
            print_text(b, colour(5) + "Choose protocol: [?/List]: " + colour(0));
          },
      .time_check = false,
      .log_answers = false,
  };
  menu.commands = {
      {.keys = "?",
       .echo = "/Help",
       .run =
           [direction](board::Board& b) {
             new_line(b);
             show_menu(b, direction);
           }},
      {.keys = "Q",
       .echo = "uit",
       .run =
           [](board::Board& b) {
             new_line(b);
             return terminal::Flow::kLeave;
           }},
      {.keys = "Y",
       .echo = "modem",
       .run = choose(batch    ? "YBAT.BAT"
                     : upload ? "YMODEMU.BAT"
                              : "YMODEMD.BAT")},
      {.keys = "Z",
       .echo = "modem",
       .run = choose(batch    ? "ZBAT.BAT"
                     : upload ? "ZMODEMU.BAT"
                              : "ZMODEMD.BAT")},
  };
  if (!batch) {
    menu.commands.push_back({.keys = "X",
                             .echo = upload ? "modem" : " - Xmodem",
                             .run = choose(upload ? "XMODEMU.BAT" : "XMODEMD.BAT")});
    menu.commands.push_back({.keys = "C",
                             .echo = upload ? "RC Xmodem" : " - Xmodem",
                             .run = choose(upload ? "CRCU.BAT" : "XMODEMD.BAT")});
    // The sysop's own protocols, by number.
    menu.number = [&chosen, upload](board::Board& b, int32_t number) {
      const auto& extra = b.config.protocols;
      new_line(b);
      if (number < 1 || static_cast<size_t>(number) > extra.size()) return terminal::Flow::kStay;
      const auto& protocol = extra[static_cast<size_t>(number) - 1];
      chosen = upload ? protocol.upload_batch : protocol.download_batch;
      return terminal::Flow::kLeave;
    };
  }
  menu.otherwise = [](board::Board& b, std::string_view answer) {
    if (terminal::is_abort(answer)) return terminal::Flow::kLeave;
    new_line(b);
    return terminal::Flow::kStay;
  };
  terminal::run_menu(board, menu);
  return chosen;
}

// A transfer that moves no byte either way for as long as a prompt may wait for a key is ended
// as failed: a stalled protocol (rz retries for minutes) must not hold the line past that rule.
constexpr int64_t kTransferIdleLimitMs = int64_t{terminal::kInactivityLimitSeconds} * 1000;

// The idle limit on the line lent for one transfer, lifted again however the run ends.
class TransferIdleLimit {
 public:
  explicit TransferIdleLimit(platform::Pc& pc) : lender_(pc.line_lender()) {
    if (lender_) lender_->set_idle_limit(kTransferIdleLimitMs);
  }
  ~TransferIdleLimit() {
    if (lender_) lender_->set_idle_limit(std::nullopt);
  }
  TransferIdleLimit(const TransferIdleLimit&) = delete;
  TransferIdleLimit& operator=(const TransferIdleLimit&) = delete;

 private:
  platform::LineLender* lender_;
};

// What the caller's program still sends once the board's has ended (the end of its session, or
// a sender that has not heard that the receiver gave up) is no key for the next prompt: it is
// read and dropped until the line has been quiet for kDrainQuietMs, for at most kDrainLimitMs.
void drain_caller(board::Board& board) {
  platform::Pc& pc = board.pc;
  const int64_t start = pc.clock().monotonic_ms();
  int64_t last_byte = start;
  for (;;) {
    if (board.port.PortRxCount() > 0) {
      board.port.PortFlushRx();
      last_byte = pc.clock().monotonic_ms();
    }
    if (board.port.PortCarrier() == 0) break;
    const int64_t now = pc.clock().monotonic_ms();
    const int64_t until = std::min(last_byte + kDrainQuietMs, start + kDrainLimitMs);
    if (now >= until) break;
    pc.wait(static_cast<int>(until - now));
  }
  board.port.PortFlushRx();
}

// Clears the screens, says the transfer begins, runs the batch file on the caller's line and
// tidies up after it: the status area again, and nothing the protocol left on the line taken
// for the caller's keys. How the protocol ended is its exit status.
TransferEnd run_transfer(board::Board& board, const std::string& command_line) {
  terminal::clear_screen(board, 1);
  new_line(board);
  print_line(board, colour(2) + "Beginning transfer now .. " + colour(0));
  board.pc.screen().new_line();
  {
    const TransferIdleLimit idle_limit(board.pc);
    (void)board.pc.command().run_line(command_line, platform::ChildTerminal::kLine);
  }
  const TransferEnd end =
      board.pc.dos().last_exit_code() == 0 ? TransferEnd::kCompleted : TransferEnd::kFailed;
  drain_caller(board);
  if (board.redraw_status) board.redraw_status(board);
  terminal::clear_screen(board, 1);
  return end;
}

// False, after telling the caller, when the caller's end cannot run a protocol (a web
// browser's terminal): nothing runs, and the transfer ends as one the caller quit.
bool line_carries_files(board::Board& board) {
  const platform::LineBackend* line = board.pc.line(board.config.com_port);
  if (line == nullptr || line->caller_carries_files()) return true;
  new_line(board);
  print_line(board, colour(4) + "The web terminal cannot send or receive files." + colour(0));
  return false;
}

}  // namespace

std::optional<std::string> command_argument(std::string_view dos_path) {
  if (dos_path.empty()) return std::nullopt;
  bool blank = false;
  for (const char c : dos_path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || c == '"' || c == '<' || c == '>' || c == '|') return std::nullopt;
    blank = blank || c == ' ';
  }
  if (blank) return "\"" + std::string(dos_path) + "\"";
  return std::string(dos_path);
}

std::optional<std::string> protocol_command_line(const board::Board& board,
                                                 std::string_view batch_file,
                                                 std::string_view dos_path) {
  const std::optional<std::string> file = command_argument(dos_path);
  const std::optional<std::string> program =
      command_argument(board.files[store::FileNameTable::kBatch] + std::string(batch_file));
  if (!file || !program) return std::nullopt;
  const int32_t speed = board::speed_as_number(board.call.remote_speed);
  const int32_t rate = board.call.rate_locked ? board.call.port_rate : speed;
  return *program + " " + std::to_string(board.config.com_port) + " " + std::to_string(speed) +
         " " + std::to_string(rate) + " " + *file;
}

TransferOutcome choose_download_protocol(board::Board& board, std::string_view dos_path) {
  TransferOutcome outcome{.direction = TransferDirection::kSent, .path = std::string(dos_path)};
  const bool batch = !dos_path.empty() && dos_path.front() == '@';
  const std::string batch_file =
      ask_protocol(board, batch ? Direction::kBatchDownload : Direction::kDownload);
  if (batch_file.empty() || !board.call.remote() || board.call.ending()) return outcome;
  if (!line_carries_files(board)) return outcome;
  const std::optional<std::string> line = protocol_command_line(board, batch_file, dos_path);
  if (!line) return outcome;
  outcome.end = run_transfer(board, *line);
  return outcome;
}

TransferOutcome choose_upload_protocol(board::Board& board, std::string_view dos_path,
                                       std::optional<int64_t> size_limit) {
  TransferOutcome outcome{.direction = TransferDirection::kReceived, .path = std::string(dos_path)};
  const std::string batch_file = ask_protocol(board, Direction::kUpload);
  // A protocol on a local call would talk to the sysop's own terminal: nothing runs.
  if (batch_file.empty() || !board.call.remote() || board.call.ending()) return outcome;
  if (!line_carries_files(board)) return outcome;
  const std::optional<std::string> line = protocol_command_line(board, batch_file, dos_path);
  if (!line) return outcome;
  platform::CommandInterpreter& command = board.pc.command();
  command.set_variable(kUploadLimitVariable,
                       size_limit ? std::to_string(std::max<int64_t>(0, *size_limit)) : "");
  outcome.end = run_transfer(board, *line);
  command.set_variable(kUploadLimitVariable, "");
  return outcome;
}

}  // namespace tw::xferbase
