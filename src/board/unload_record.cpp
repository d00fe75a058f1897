#include "board/unload_record.h"

#include "platform/core/runtime_error.h"
#include "store/kit/item_reader.h"

namespace tw::board {
namespace {

// No modem connects below 300 bps; a connect or detached speed is that or more, or 0.
constexpr int16_t kLowestSpeed = 300;

// Items 1 to 8 must end in a comma and item 9 in the line end (or the end of the file).
void expect_separator(const ItemReader& in, bool last) {
  const auto sep = in.last_separator();
  const bool ok =
      last ? (sep == ItemReader::Separator::kLineEnd || sep == ItemReader::Separator::kEndOfData)
           : sep == ItemReader::Separator::kComma;
  if (!ok) {
    throw platform::RuntimeError(platform::ErrorNumber::kTypeMismatch,
                                 "UNLOAD.@SC: line 1 is not one line of nine items");
  }
}

}  // namespace

UnloadRecord parse_unload_record(std::string_view file_bytes) {
  ItemReader in(file_bytes);
  UnloadRecord r;
  const auto int16_item = [&in](int16_t& field) {
    field = in.read_int16();
    expect_separator(in, false);
  };
  const auto int32_item = [&in](int32_t& field) {
    field = in.read_int32();
    expect_separator(in, false);
  };
  int16_item(r.account_number);
  int16_item(r.index_rebuild_due);
  int16_item(r.connect_speed);
  int16_item(r.detached_speed);
  int16_item(r.bonus_seconds);
  int32_item(r.message_mark);
  int32_item(r.file_mark);
  int32_item(r.logon_time);
  r.logon_stamp = in.read_string();
  expect_separator(in, true);

  for (const int16_t speed : {r.connect_speed, r.detached_speed}) {
    if (speed != 0 && speed < kLowestSpeed) {
      throw platform::RuntimeError(platform::ErrorNumber::kOverflow,
                                   "UNLOAD.@SC: a speed of " + std::to_string(speed));
    }
  }

  const std::string_view rest = file_bytes.substr(in.position());
  const size_t marker = rest.find(ActivityLog::kEndMarker);
  if (marker == std::string_view::npos || marker >= ActivityLog::kSize) {
    throw platform::RuntimeError(platform::ErrorNumber::kInputPastEndOfFile,
                                 "UNLOAD.@SC: the activity log has no end marker in its " +
                                     std::to_string(ActivityLog::kSize) + " bytes");
  }
  r.activity = std::string(rest.substr(0, marker + 1));
  return r;
}

std::string format_unload_record(const UnloadRecord& r) {
  ItemWriter out;
  out.write_int(r.account_number);
  out.write_int(r.index_rebuild_due);
  out.write_int(r.connect_speed);
  out.write_int(r.detached_speed);
  out.write_int(r.bonus_seconds);
  out.write_int(r.message_mark);
  out.write_int(r.file_mark);
  out.write_int(r.logon_time);
  out.write_string(r.logon_stamp);
  out.end_line();
  return out.text() + r.activity;
}

UnloadRecord make_unload_record(const CallState& call, const ActivityLog& log) {
  UnloadRecord r;
  r.account_number = call.account_number;
  r.index_rebuild_due = call.index_rebuild_due;
  r.connect_speed = call.connect_speed;
  r.detached_speed = call.detached_speed;
  r.bonus_seconds = call.bonus_seconds;
  r.message_mark = call.message_mark;
  r.file_mark = call.file_mark;
  r.logon_time = call.logon_time;
  r.logon_stamp = call.logon_stamp;
  r.activity = log.through_marker();
  return r;
}

void apply_unload_record(const UnloadRecord& r, CallState& call, ActivityLog& log) {
  call.account_number = r.account_number;
  call.index_rebuild_due = r.index_rebuild_due;
  call.connect_speed = r.connect_speed;
  call.detached_speed = r.detached_speed;
  call.bonus_seconds = r.bonus_seconds;
  call.message_mark = r.message_mark;
  call.file_mark = r.file_mark;
  call.logon_time = r.logon_time;
  call.logon_stamp = r.logon_stamp;
  log.set(r.activity);
}

}  // namespace tw::board
