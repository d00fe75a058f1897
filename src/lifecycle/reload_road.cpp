// The reload road: a run that follows a door or the sysop's DOS drop picks the call up again
// from UNLOAD.@SC and goes straight back to the main menu.
#include "board/board.h"
#include "board/unload_record.h"
#include "board/user_file.h"
#include "lifecycle/start_up.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"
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
  const std::string path = b.files[board::FileNameTable::kBatch] + "UNLOAD.@SC";
  const board::UnloadRecord record = board::parse_unload_record(read_state_file(b, path));
  // An account that is not in the user file cannot be resumed: reading it would put a record
  // of NUL bytes on line.
  if (record.account_number < 1 || record.account_number > b.counters.user_count) {
    throw platform::RuntimeError(
        platform::ErrorNumber::kBadRecordNumber,
        "UNLOAD.@SC names account " + std::to_string(record.account_number));
  }
  board::apply_unload_record(record, b.call, b.activity);
  b.pc.dos().kill(path);

  if (b.call.connect_speed > 0 || b.call.detached_speed != 0) {
    const int32_t rate = b.call.rate_locked          ? b.config.port_speed
                         : b.call.connect_speed != 0 ? b.call.connect_speed
                                                     : b.call.detached_speed;
    open_port(b, rate);
    note_terminal_type(b);
  }
  board::read_user(b, b.call.account_number, b.user);
  b.call.user_name = board::ProperCase(b.user.name.trimmed());
  for (const std::string_view drop : kDropFiles)
    b.pc.dos().delete_if_present(b.system_directory + std::string(drop));
}

void resume_call(board::Board& b) {
  b.pc.screen().cls();
  if (b.redraw_status) b.redraw_status(b);
  terminal::clear_screen(b, b.user.clear_screens);
  terminal::new_line(b);
  terminal::centred_line(b, " Now Back To " + b.config.board_name + " ", 7);
}

}  // namespace tw::lifecycle
