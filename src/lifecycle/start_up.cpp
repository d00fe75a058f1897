// The start-up of every run: the screen, the configuration and counters, the shared files, the
// response file and the user index, then one of the three roads.
#include "lifecycle/start_up.h"
#include "board/store_access.h"

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

#include "board/board.h"
#include "lifecycle/call_flow.h"
#include "lifecycle/echomail_rounds.h"
#include "lifecycle/errors.h"
#include "lifecycle/wait_screen.h"
#include "platform/dos/dos_path.h"
#include "platform/pc/pc.h"
#include "store/files/upload_landings.h"
#include "store/mail/mail_file.h"
#include "store/messages/sub_files.h"
#include "store/system/counters_file.h"
#include "store/system/file_name_table.h"
#include "store/system/response_source.h"
#include "store/system/response_text.h"
#include "store/users/user_count_check.h"
#include "store/users/user_file.h"
#include "terminal/colour_codes.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "terminal/titles.h"

namespace tw::lifecycle {
namespace {

using platform::OpenMode;
using platform::RuntimeError;
using store::FileNameTable;

// RESP.EXE must be larger than this to be the real builder.
constexpr int32_t kRespMinimumSize = 20000;

void build_file_name_table(board::Board& b) {
  const std::string counters = b.files[FileNameTable::kCounters];
  b.files = store::file_name_table(b.config);
  b.files[FileNameTable::kCounters] = counters;
  b.config.batch_directory.clear();  // only the slots are used from here on
}

std::string response_path(const board::Board& b) {
  return b.config.data_directory + "RESPONSE.@SC";
}

// A rewrite killed halfway leaves its temporary file beside the file it was replacing (which it
// never touched); the start-up clears them from the directories of the files the board rewrites
// whole: BBSDATA.@SC and the drop files in the system directory, ALPHAUSR.@SC in the data
// directory, UNLOAD.@SC in the batch directory. A file rewritten whole in another directory adds
// that directory here (the message base clears its own once the counters are known, the file
// section the landing directories of uploads).
void remove_stale_temporaries(board::Board& b) {
  platform::DosFileSystem& dos = b.pc.dos();
  std::vector<std::string> swept;
  for (const std::string& directory :
       {b.system_directory, b.config.data_directory, b.files[FileNameTable::kBatch]}) {
    if (directory.empty() || std::find_if(swept.begin(), swept.end(), [&](const std::string& done) {
                               return platform::dos_name::equal_ignoring_case(done, directory);
                             }) != swept.end()) {
      continue;
    }
    swept.push_back(directory);
    try {
      (void)dos.remove_stale_temporaries(directory);
    } catch (const RuntimeError&) {
      // A directory the drive cannot hold has nothing to sweep; its files fail on their own.
    }
  }
}

void open_shared_files(board::Board& b) {
  platform::DosFileSystem& dos = b.pc.dos();
  b.open.users = store::RecordFile<store::UserRecord>(dos, b.files[FileNameTable::kUsers]);
  b.open.alpha = store::RecordFile<store::IndexEntry>(dos, b.files[FileNameTable::kAlphaIndex]);
  b.open.mail = dos.open(b.files[FileNameTable::kMail], OpenMode::kBinary);
  b.open.response = dos.open(response_path(b), OpenMode::kRandom, store::kResponseRecordLength);
}

// False when RESPONSE.@SC is too short and RESP.EXE cannot build it.
bool check_response_file(board::Board& b) {
  if (b.open.response.length() >= store::kResponseFileMinimum) return true;
  terminal::centred_line(b, " Building RESPONSE.@SC! ", 8);
  if (b.pc.dos().file_size("RESP.EXE") <= kRespMinimumSize) return false;
  b.open.response.close();
  (void)b.pc.command().run_line("RESP.EXE NEW > NUL");
  b.open.response =
      b.pc.dos().open(response_path(b), OpenMode::kRandom, store::kResponseRecordLength);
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

// The user count agrees with the user file, and the index with both (the store's check says
// how); a rebuild is announced on the screen while it runs.
void check_user_index(board::Board& b) {
  (void)store::check_user_count(board::stores(b), b.open.users, b.open.alpha,
                                [&b] { terminal::centred_line(b, " Rebuilding alphalist!! ", 8); });
}

platform::ProgramEnd first_user_needs_console(board::Board& b) {
  b.open.close_all();
  return platform::ProgramEnd::exit(
      1,
      "this board has no user accounts yet: start it once with its console (without --headless) "
      "and create the sysop's account there");
}

// A state file read and parsed, its failure naming it.
template <class Parser>
auto parse_state_file(board::Board& b, const std::string& dos_path, Parser parse) {
  try {
    return parse(read_state_file(b, dos_path));
  } catch (const RuntimeError& e) {
    throw RuntimeError(e.number(), dos_path + ": " + e.what());
  }
}

void prepare_current_user(board::Board& b) {
  b.user.password = "*-*";
  b.user.page_length = static_cast<int16_t>(b.call.text_rows - 1);
  b.user.clear_screens = 1;
}

}  // namespace

void remove_drop_files(board::Board& b) {
  for (const std::string_view drop : kDropFiles) {
    try {
      b.pc.dos().delete_if_present(b.system_directory + std::string(drop));
    } catch (const RuntimeError&) {
    }
  }
}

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

// A modem on a port the PC has no UART address for would leave a dead line that every caller
// finds busy.
void check_com_port(const board::Board& b) {
  const store::BoardConfig& config = b.config;
  if (config.port_speed != 0 && (config.com_port < 1 || config.com_port > 4)) {
    throw RuntimeError(platform::ErrorNumber::kIllegalFunctionCall,
                       b.files[FileNameTable::kData] + ": the modem is on COM" +
                           std::to_string(config.com_port) +
                           ", and the board can use COM1 to COM4 only");
  }
}

LoadResult load_board(board::Board& b) {
  b.config = parse_state_file(b, b.files[FileNameTable::kData], store::parse_board_config);
  check_com_port(b);
  // The counters are read before any file is opened or built, so that a bad BBSDATA.@SC leaves
  // every file of the board as it was.
  const store::SystemCounters counters =
      parse_state_file(b, b.files[FileNameTable::kCounters], store::parse_system_counters);

  const std::string& text_directory = b.config.text_directory;
  if (text_directory.size() >= 2 && text_directory[1] == ':') {
    b.system_directory = text_directory.substr(0, 2) + b.system_directory;
  }
  build_file_name_table(b);
  remove_stale_temporaries(b);
  open_shared_files(b);
  if (!check_response_file(b)) return LoadResult::kRespMissing;

  b.call.uart_base = uart_base_for(b.config.com_port);
  b.call.rate_locked = b.config.port_speed > 2400;
  b.counters = counters;
  store::remove_stale_message_temporaries(stores(b));
  apply_network_numbers(b);
  (void)store::remove_stale_upload_landings(board::stores(b));
  // The count is settled before the mail file is looked at.
  check_user_index(b);
  board::check_mail_file(b);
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
  // Taken on every start, so that it goes with the call it belongs to or nowhere.
  const std::string door_failure = b.pc.take_door_batch_failure();

  Road road = Road::kWaitScreen;
  try {
    if (load_board(b) == LoadResult::kRespMissing) return resp_missing(b);
    road = choose_road(b);
    if (road == Road::kFirstUser) {
      // Headless, nobody could ever answer the question below.
      if (b.pc.headless()) return first_user_needs_console(b);
      if (!first_user_proceeds(b)) {
        b.open.close_all();
        return platform::ProgramEnd::exit(0);
      }
    }
    if (road == Road::kReload) reload_call(b);
    // GO.BAT and drop files with no call to go with them (a run killed on its way to a door):
    // DOOR.SYS holds a caller's password, so none is left lying about.
    if (road == Road::kWaitScreen) remove_drop_files(b);
  } catch (const RuntimeError& e) {
    return start_up_failed(b, e.what());
  } catch (const std::bad_alloc&) {
    return start_up_failed(b, kOutOfMemory);
  }

  switch (road) {
    case Road::kFirstUser:
      return run_call(b, [&b]() -> std::optional<platform::ProgramEnd> {
        logon_entry(b);
        return std::nullopt;
      });
    case Road::kReload:
      return run_call(b, [&b, &door_failure]() -> std::optional<platform::ProgramEnd> {
        resume_call(b, door_failure);
        main_menu_loop(b);
        return std::nullopt;
      });
    case Road::kWaitScreen:
      break;
  }
  return run_call(b, [&b] { return answer_calls(b); });
}

}  // namespace tw::lifecycle
