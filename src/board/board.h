#pragma once
// Board: the one state object of a run. The start-up builds it from disk, every part of the board
// is handed it, and the restart at the end of a call throws it away, so only what is on disk
// (and the resident serial driver) survives from one call to the next.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "board/activity_log.h"
#include "board/call_state.h"
#include "board/departure.h"
#include "board/file_section_state.h"
#include "board/host_allowances.h"
#include "board/line_buffer.h"
#include "board/message_base_state.h"
#include "platform/dos/dos_files.h"
#include "store/kit/record_file.h"
#include "store/kit/slot_file.h"
#include "store/system/board_config.h"
#include "store/system/file_name_table.h"
#include "store/system/system_counters.h"
#include "store/users/index_record.h"
#include "store/users/user_record.h"

namespace tw::platform {
class Pc;
}
namespace tw::serial {
class PortDriver;
}

namespace tw::board {

// State of the input routines and prompts that lives for the whole run.
struct TerminalState {
  int macro_index = 0;  // 1-based position in the playing macro; 0 when none plays
  int macro_which = 0;  // 1: macro1, 2: macro2
  std::string wrap_carry;
  int key_tone = 0;   // page-tone frequency of get_key
  int line_tone = 0;  // page-tone frequency of get_line
  int field_toggle = 0;
  // Set when the serial line stopped taking output (the UART or clear-to-send never came within
  // its limit): nothing more is sent and the call ends as for a lost carrier.
  bool line_dead = false;
};

// The shared files, open for the whole run.
struct SharedFiles {
  store::RecordFile<store::UserRecord> users;  // USERS.@SC
  store::RecordFile<store::IndexEntry> alpha;  // ALPHAUSR.@SC
  platform::DosFile mail;                      // MAIL.@SC, binary
  platform::DosFile response;                  // RESPONSE.@SC, records of 99
  void close_all() {
    users.close();
    alpha.close();
    mail.close();
    response.close();
  }
};

struct Board {
  Board(platform::Pc& pc_, serial::PortDriver& port_) : pc(pc_), port(port_) {}

  platform::Pc& pc;
  serial::PortDriver& port;
  // What tarnwick.conf allows, the same for every run of the process.
  HostAllowances host;

  store::BoardConfig config;
  store::SystemCounters counters;
  store::FileNameTable files;
  CallState call;
  store::UserRecord user;  // the current user record: the caller on line
  store::UserRecord work;  // the work copy: another account being looked at
  ActivityLog activity;
  TerminalState terminal;
  MessageBaseState message_base;
  SharedFiles open;
  FileSectionState file_section;
  std::string system_directory = "\\TWBBS\\";
  // Set, with the call-ending flag, when the call leaves for a door: the run then ends with the
  // "left for a door" ending instead of the end of call.
  std::optional<Departure> departure;

  // Hooks the call lifecycle fills: the sysop's hot-key menu (F1) and the status area.
  std::function<void(Board&)> hot_key_menu;
  std::function<void(Board&)> redraw_status;
  // Writing a letter (mail) for the parts of the board below mail on the ladder that need one:
  // registration's validation letter, the user list and the message reader. The recipient's
  // account number, the reply subject ("" for a new letter) and the lines the letter may quote;
  // whether a letter went out shows in the growth of the caller's mail_sent. Mail fills it in
  // when the program starts.
  std::function<void(Board&, int16_t recipient, std::string_view reply_subject,
                     std::span<const std::string> quotes)>
      send_letter;
  // The caller's page of the sysop (the chat request), for the menus below the sysop's tools on
  // the ladder: the message base's and the file section's C. The sysop's tools fill it in when
  // the program starts.
  std::function<void(Board&)> page_sysop;
};

}  // namespace tw::board
