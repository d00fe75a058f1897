// The reload road: a run that follows a door or the sysop's DOS drop picks the call up again
// from UNLOAD.@SC and goes straight back to the main menu.
#include "board/board.h"
#include "board/store_access.h"
#include "board/unload_record.h"
#include "lifecycle/start_up.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"
#include "store/users/user_file.h"
#include "terminal/colour_codes.h"
#include "terminal/output.h"
#include "terminal/titles.h"

namespace tw::lifecycle {

void open_port(board::Board& b, int32_t rate) {
  (void)b.port.PortOpen(b.config.com_port, 1024, 128);  // an open port stays as it is
  b.port.PortSetLine("N", 8, 1);
  b.port.PortSetSpeed(rate);
  b.call.port_rate = rate;
}

void note_terminal_type(board::Board& b) {
  const platform::LineBackend* line = b.pc.line(b.config.com_port);
  b.call.terminal_type = line != nullptr ? line->caller_terminal_type() : std::string();
}

void reload_call(board::Board& b) {
  terminal::centred_line(b, " \xC4Reloading user info.\xC4 ", 9);
  const std::string path = b.files[store::FileNameTable::kBatch] + "UNLOAD.@SC";
  const board::UnloadRecord record = [&] {
    try {
      return board::parse_unload_record(read_state_file(b, path));
    } catch (const platform::RuntimeError& e) {
      throw platform::RuntimeError(e.number(), path + ": " + e.what());  // the sysop's clue
    }
  }();
  // An account that is not in the user file cannot be resumed: reading it would put a record
  // of NUL bytes on line.
  if (!board::resumable_account(record, b.counters.user_count)) {
    throw platform::RuntimeError(
        platform::ErrorNumber::kBadRecordNumber,
        "UNLOAD.@SC names account " + std::to_string(record.account_number));
  }
  board::apply_unload_record(record, b.call, b.activity);
  b.pc.dos().kill(path);

  if (b.call.remote() || b.call.detached()) {
    const int16_t speed = b.call.remote() ? *b.call.remote_speed : *b.call.detached_caller_speed;
    const int32_t rate = b.call.rate_locked ? b.config.port_speed : speed;
    open_port(b, rate);
    note_terminal_type(b);
  }
  board::read_user(b, b.call.account_number, b.user);
  b.call.user_name = store::ProperCase(b.user.name.trimmed());
  for (const std::string_view drop : kDropFiles)
    b.pc.dos().delete_if_present(b.system_directory + std::string(drop));
}

void resume_call(board::Board& b, std::string_view door_failure) {
  b.pc.screen().cls();
  if (b.redraw_status) b.redraw_status(b);
  terminal::clear_screen(b, b.user.clear_screens);
  terminal::new_line(b);
  terminal::centred_line(b, " Now Back To " + b.config.board_name + " ", 7);
  if (door_failure.empty()) return;
  // The sysop's to know, not the caller's: on the local screen, and in the caller log.
  const std::string said = "Door failed --> " + std::string(door_failure);
  platform::Screen& screen = b.pc.screen();
  screen.color(12, 0);
  screen.print(said);
  screen.color(7, 0);
  screen.new_line();
  b.activity.append("\r" + terminal::colour(4) + said + terminal::colour(0));
}

}  // namespace tw::lifecycle
