/*
 * Carries a call's state from one run of the board program to the next. On leaving,
 * make_unload_record gathers the state and format_unload_record turns it into file bytes; on
 * return, parse_unload_record checks and reads them and apply_unload_record puts them into the new
 * run's state. Reading and writing share kLineOne, so the order of items cannot differ between
 * them, but a new field also has to be added to the make and apply functions.
 */
#include "board/unload_record.h"

#include "platform/core/runtime_error.h"
#include "store/kit/item_layout.h"
#include "store/kit/item_reader.h"

namespace tw::board {
namespace {

// No modem connects below 300 bps; a connect or detached speed is that or more, or 0.
constexpr int16_t kLowestSpeed = 300;

using U = UnloadRecord;

// Line 1: nine items on one line; the activity log's bytes follow it.
constexpr auto kLineOne = store::item_layout(
    store::item(&U::account_number), store::item(&U::index_rebuild_due),
    store::item(&U::connect_speed), store::item(&U::detached_speed), store::item(&U::bonus_seconds),
    store::item(&U::message_mark), store::item(&U::file_mark), store::item(&U::logon_time),
    store::item(&U::logon_stamp), store::line_end());

}  // namespace

UnloadRecord parse_unload_record(std::string_view file_bytes) {
  store::ItemReader in(file_bytes);
  UnloadRecord r;
  if (!store::read_items_by_line(in, kLineOne, r)) {
    throw platform::RuntimeError(platform::ErrorNumber::kTypeMismatch,
                                 "UNLOAD.@SC: line 1 is not one line of nine items");
  }

  // The test catches negative speeds too: 0 and 300 pass, while 299 and -1 are refused.
  for (const int16_t speed : {r.connect_speed, r.detached_speed}) {
    if (speed != 0 && speed < kLowestSpeed) {
      throw platform::RuntimeError(platform::ErrorNumber::kOverflow,
                                   "UNLOAD.@SC: a speed of " + std::to_string(speed));
    }
  }

  const std::string_view rest = file_bytes.substr(in.position());
  const size_t marker = rest.find(ActivityLog::kEndMarker);
  // marker counts from 0, so the last place allowed is kSize - 1, which makes a log of exactly
  // kSize bytes.
  if (marker == std::string_view::npos || marker >= ActivityLog::kSize) {
    throw platform::RuntimeError(platform::ErrorNumber::kInputPastEndOfFile,
                                 "UNLOAD.@SC: the activity log has no end marker in its " +
                                     std::to_string(ActivityLog::kSize) + " bytes");
  }
  // The + 1 keeps the end marker itself; bytes after it are dropped.
  r.activity = std::string(rest.substr(0, marker + 1));
  return r;
}

std::string format_unload_record(const UnloadRecord& r) {
  return store::write_items(kLineOne, r) + r.activity;
}

UnloadRecord make_unload_record(const CallState& call, const ActivityLog& log) {
  UnloadRecord r;
  r.account_number = call.account_number;
  r.index_rebuild_due = call.index_rebuild_due;
  r.connect_speed = speed_as_number(call.remote_speed);
  r.detached_speed = speed_as_number(call.detached_caller_speed);
  r.bonus_seconds = call.bonus_seconds;
  r.message_mark = call.message_mark;
  r.file_mark = call.file_mark;
  r.logon_time = call.logon_time;
  r.logon_stamp = call.logon_stamp;
  r.activity = log.through_marker();
  return r;
}

// Undoes make_unload_record field by field; members of call not named here keep the values the
// fresh run gave them. The account number is taken over unchecked, so resumable_account belongs
// before this call.
void apply_unload_record(const UnloadRecord& r, CallState& call, ActivityLog& log) {
  call.account_number = r.account_number;
  call.index_rebuild_due = r.index_rebuild_due;
  call.remote_speed = speed_from_number(r.connect_speed);
  call.detached_caller_speed = speed_from_number(r.detached_speed);
  call.bonus_seconds = r.bonus_seconds;
  call.message_mark = r.message_mark;
  call.file_mark = r.file_mark;
  call.logon_time = r.logon_time;
  call.logon_stamp = r.logon_stamp;
  log.set(r.activity);
}

}  // namespace tw::board
