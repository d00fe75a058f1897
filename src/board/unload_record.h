#pragma once
// UNLOAD.@SC: the call's state, written just before the board leaves for a door or the sysop's
// DOS drop and read back (then deleted) by the run that resumes the call.
//
// Line 1 is one line of comma-separated items ended by CR LF: account number, index rebuild due,
// connect speed, detached speed, bonus seconds (16-bit each), message mark, file mark, logon time
// (32-bit each) and the logon stamp (quoted). Everything after the end of line 1 is the
// ActivityLog from its first byte up to and including its end marker, byte for byte.

#include <cstdint>
#include <string>
#include <string_view>

#include "board/activity_log.h"
#include "board/call_state.h"

namespace tw::board {

struct UnloadRecord {
  int16_t account_number = 0;
  int16_t index_rebuild_due = 0;
  int16_t connect_speed = 0;
  int16_t detached_speed = 0;
  int16_t bonus_seconds = 0;
  int32_t message_mark = 0;
  int32_t file_mark = 0;
  int32_t logon_time = 0;
  std::string logon_stamp;
  // The ActivityLog bytes from position 1 through the end marker (what follows line 1).
  std::string activity;

  bool operator==(const UnloadRecord&) const = default;
};

// Throws platform::RuntimeError for a file that cannot be the board's: an item missing (62),
// text where a number belongs (13), a number out of range (6), a line that is not nine items on
// one line (13), a connect or detached speed that is neither 0 nor 300 or more (6), or an
// activity log with no end marker within ActivityLog::kSize bytes after line 1 (62). The
// activity is taken up to and including its end marker.
[[nodiscard]] UnloadRecord parse_unload_record(std::string_view file_bytes);
[[nodiscard]] std::string format_unload_record(const UnloadRecord& record);

// Whether the record's account can be resumed: one of 1 .. the user count (reading any other
// would put a record of NUL bytes on line).
[[nodiscard]] inline bool resumable_account(const UnloadRecord& record, int16_t user_count) {
  return record.account_number >= 1 && record.account_number <= user_count;
}

// The record for the call in progress, and the way back into a fresh run's state.
[[nodiscard]] UnloadRecord make_unload_record(const CallState& call, const ActivityLog& log);
void apply_unload_record(const UnloadRecord& record, CallState& call, ActivityLog& log);

}  // namespace tw::board
