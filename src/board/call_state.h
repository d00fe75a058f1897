#pragma once
// CallState: the per-call variables every part of the board shares.

#include <cstdint>
#include <string>

namespace tw::board {

struct CallState {
  int16_t connect_speed = 0;   // 0: local logon
  int16_t detached_speed = 0;  // put aside while the sysop has detached the caller
  int32_t port_rate = 0;
  bool rate_locked = false;  // port speed above 2400
  uint16_t uart_base = 0;    // 3F8h, 2F8h, 3E8h, 2E8h; 0 when no port is selected
  int16_t text_rows = 24;    // 24, 42 or 49
  int16_t call_ending = 0;   // -1 once the call must end
  int16_t chat_page_state = 0;
  int16_t account_number = 0;  // 0: nobody logged on
  std::string user_name;       // ProperCase
  int32_t logon_time = 0;      // whole seconds since midnight
  std::string logon_stamp;
  int16_t bonus_seconds = 0;
  int32_t message_mark = 0;
  int32_t file_mark = 0;
  int16_t index_rebuild_due = 0;
  int16_t commands_shown = 0;  // the wait screen's list is shown; at logoff the seconds on line
  int16_t sysop_password_failures = 0;  // wrong sysop passwords typed in this call

  [[nodiscard]] bool ending() const { return call_ending != 0; }
  [[nodiscard]] bool remote() const { return connect_speed != 0; }
};

}  // namespace tw::board
