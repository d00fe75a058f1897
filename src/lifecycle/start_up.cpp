// The start-up of every run: the screen, the configuration and counters, the shared files, the
// response file and the user index, then one of the three roads.
#include "lifecycle/start_up.h"

#include <new>
#include <optional>

#include "board/board.h"
#include "board/counters_file.h"
#include "board/response_source.h"
#include "board/response_text.h"
#include "board/user_file.h"
#include "lifecycle/call_flow.h"
#include "lifecycle/errors.h"
#include "lifecycle/wait_screen.h"
#include "platform/pc/pc.h"
#include "terminal/colour_codes.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "terminal/titles.h"

namespace tw::lifecycle {
namespace {

using board::FileNameTable;
using platform::OpenMode;
using platform::RuntimeError;

// RESP.EXE must be larger than this to be the real builder.
constexpr int32_t kRespMinimumSize = 20000;
constexpr int kUserRecordLength = static_cast<int>(board::UserRecord::kSize);

void build_file_name_table(board::Board& b) {
  board::BoardConfig& c = b.config;
  FileNameTable& f = b.files;
  f[FileNameTable::kUsers] = c.data_directory + "USERS.@SC";
  f[FileNameTable::kTempMessage] = c.batch_directory + "TEMPMSG.TXT";
  f[FileNameTable::kBatch] = c.batch_directory;
  f[FileNameTable::kData] = c.data_directory;
  f[FileNameTable::kCallLog] = c.data_directory + "CALLLOG.@SC";
  f[FileNameTable::kAlphaIndex] = c.data_directory + "ALPHAUSR.@SC";
  f[FileNameTable::kMail] = c.mail_directory + "MAIL.@SC";
  c.batch_directory.clear();  // only the slots are used from here on
}

std::string response_path(const board::Board& b) {
  return b.config.data_directory + "RESPONSE.@SC";
}

void open_shared_files(board::Board& b) {
  platform::DosFileSystem& dos = b.pc.dos();
  b.open.users = dos.open(b.files[FileNameTable::kUsers], OpenMode::kRandom, kUserRecordLength);
  b.open.alpha =
      dos.open(b.files[FileNameTable::kAlphaIndex], OpenMode::kRandom, board::kIndexRecordLength);
  b.open.mail = dos.open(b.files[FileNameTable::kMail], OpenMode::kBinary);
  b.open.response = dos.open(response_path(b), OpenMode::kRandom, board::kResponseRecordLength);
}

// False when RESPONSE.@SC is too short and RESP.EXE cannot build it.
bool check_response_file(board::Board& b) {
  if (b.open.response.length() >= board::kResponseFileMinimum) return true;
  terminal::centred_line(b, " Building RESPONSE.@SC! ", 8);
  if (b.pc.dos().file_size("RESP.EXE") <= kRespMinimumSize) return false;
  b.open.response.close();
  (void)b.pc.command().run_line("RESP.EXE NEW > NUL");
  b.open.response =
      b.pc.dos().open(response_path(b), OpenMode::kRandom, board::kResponseRecordLength);
  return true;
}

uint16_t uart_base_for(int16_t com_port) {
  switch (com_port) {
    case 1:
      return 0x3F8;
    case 2:
      return 0x2F8;
    case 3:
      return 0x3E8;
    case 4:
      return 0x2E8;
    default:
      return 0;
  }
}

void check_user_index(board::Board& b) {
  const int64_t users_length = b.open.users.length();
  const int64_t records = users_length / kUserRecordLength;
  // A negative count (a damaged BBSDATA.@SC) is as wrong as one beyond the file: left alone it
  // would lock every caller out, since no account number is ever within it.
  const bool count_wrong = records < b.counters.user_count || b.counters.user_count < 0;
  if (count_wrong || (b.open.alpha.length() < 32 && users_length > 1530)) {
    b.counters.user_count = static_cast<int16_t>(std::min<int64_t>(records, INT16_MAX));
    terminal::centred_line(b, " Rebuilding alphalist!! ", 8);
    board::save_counters(b);
    board::update_index(b, 2);
  } else if (users_length == 0) {
    b.counters.user_count = 0;
  }
}

void prepare_current_user(board::Board& b) {
  b.user.password = "*-*";
  b.user.page_length = static_cast<int16_t>(b.call.text_rows - 1);
  b.user.clear_screens = 1;
}

}  // namespace

void size_screen(board::Board& board) {
  platform::Screen& screen = board.pc.screen();
  screen.locate(24, 1);
  screen.set_cursor_visible(false);
  screen.print(std::string(26, '\r'));
  screen.new_line();
  const int row = screen.cursor_row();
  const int16_t rows = row > 46 ? 49 : row > 40 ? 42 : 24;
  board.call.text_rows = rows;
  screen.color(7, 0);
  screen.view_print(1, rows + 1);
  screen.cls();
  screen.view_print(1, rows);
}

std::string read_state_file(board::Board& board, std::string_view dos_path) {
  platform::DosFile file = board.pc.dos().open(dos_path, OpenMode::kInput);
  const int64_t length = file.length();
  if (length > kStateFileCap) {
    throw RuntimeError(platform::ErrorNumber::kOutOfStringSpace,
                       std::string(dos_path) + " is too large to be a board file");
  }
  return file.read_at(0, static_cast<size_t>(length));
}

void set_start_paths(board::Board& b) {
  b.system_directory = "\\TWBBS\\";
  b.files[FileNameTable::kData] = b.system_directory + "CONFIG.@SC";
  b.files[FileNameTable::kCounters] = b.system_directory + "BBSDATA.@SC";
}

LoadResult load_board(board::Board& b) {
  b.config = board::parse_board_config(read_state_file(b, b.files[FileNameTable::kData]));
  // The counters are read before any file is opened or built, so that a bad BBSDATA.@SC leaves
  // every file of the board as it was.
  const board::SystemCounters counters =
      board::parse_system_counters(read_state_file(b, b.files[FileNameTable::kCounters]));

  const std::string& text_directory = b.config.text_directory;
  if (text_directory.size() >= 2 && text_directory[1] == ':') {
    b.system_directory = text_directory.substr(0, 2) + b.system_directory;
  }
  build_file_name_table(b);
  open_shared_files(b);
  if (!check_response_file(b)) return LoadResult::kRespMissing;

  b.call.uart_base = uart_base_for(b.config.com_port);
  b.call.rate_locked = b.config.port_speed > 2400;
  b.counters = counters;
  if (b.open.users.length() == 0) b.counters.user_count = 0;
  if (b.open.mail.length() < static_cast<int64_t>(board::kTextBlockSize) ||
      b.counters.user_count == 0) {
    b.text_block.assign(board::kTextBlockSize, '0');
    b.open.mail.write_at(0, b.text_block);
  }
  check_user_index(b);
  prepare_current_user(b);
  return LoadResult::kLoaded;
}

Road choose_road(board::Board& board) {
  if (board.counters.user_count == 0) return Road::kFirstUser;
  if (board.pc.dos().file_size(board.files[FileNameTable::kBatch] + "UNLOAD.@SC") > 0)
    return Road::kReload;
  return Road::kWaitScreen;
}

bool first_user_proceeds(board::Board& b) {
  terminal::print_text(b, terminal::colour(0));
  b.pc.screen().cls();
  b.pc.screen().locate(b.call.text_rows, 1);
  terminal::print_line(b, terminal::colour(4) +
                              "Before your BBS can be put up, you MUST create a new userlist with" +
                              terminal::colour(0));
  terminal::print_line(b, terminal::colour(4) + "you as the first user." + terminal::colour(0));
  return terminal::ask_yes_no(b, "Proceed?", terminal::Answer::kYes);
}

platform::ProgramEnd start_up(board::Board& b) {
  size_screen(b);
  platform::Screen& screen = b.pc.screen();
  set_start_paths(b);
  screen.set_cursor_shape(3, 6);
  screen.set_cursor_visible(true);
  screen.locate(12, 1);
  b.user.ansi = 1;
  terminal::centred_line(b, " Loading configuration! ", 8);

  Road road = Road::kWaitScreen;
  try {
    if (load_board(b) == LoadResult::kRespMissing) return resp_missing(b);
    road = choose_road(b);
    if (road == Road::kFirstUser && !first_user_proceeds(b)) {
      b.open.close_all();
      return platform::ProgramEnd::exit(0);
    }
    if (road == Road::kReload) reload_call(b);
  } catch (const RuntimeError&) {
    return start_up_failed(b);
  } catch (const std::bad_alloc&) {
    return start_up_failed(b);
  }

  switch (road) {
    case Road::kFirstUser:
      return run_call(b, [&b]() -> std::optional<platform::ProgramEnd> {
        logon_entry(b);
        return std::nullopt;
      });
    case Road::kReload:
      return run_call(b, [&b]() -> std::optional<platform::ProgramEnd> {
        resume_call(b);
        main_menu_loop(b);
        return std::nullopt;
      });
    case Road::kWaitScreen:
      break;
  }
  return run_call(b, [&b] { return answer_calls(b); });
}

}  // namespace tw::lifecycle
