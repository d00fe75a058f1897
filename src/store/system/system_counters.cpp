#include "store/system/system_counters.h"

#include "store/kit/item_reader.h"

namespace tw::board {

SystemCounters parse_system_counters(std::string_view file_bytes) {
  ItemReader in(file_bytes);
  SystemCounters c;
  c.caller_number = in.read_int32();
  c.user_count = in.read_int16();
  c.caller_log_count = in.read_int16();
  c.bulletin_marker = in.read_int32();
  c.message_serial = in.read_int32();
  c.file_serial = in.read_int32();

  c.directory_count = in.read_int16();
  c.sub_count = in.read_int16();
  c.directory_id_counter = in.read_int16();
  c.sub_id_counter = in.read_int16();
  c.door_count = in.read_int16();

  c.new_user_points = in.read_int16();
  c.uploader_credit_factor = in.read_single();
  c.upload_time_credit_factor = in.read_single();
  c.file_points_shown = in.read_int16();
  c.reserved_3 = in.read_int16();

  c.last_caller = in.read_string();
  c.caller_before = in.read_string();
  c.last_call_stamp = in.read_string();
  c.reserved_4 = in.read_string();
  c.new_user_password = in.read_string();
  c.sysop_password = in.read_string();
  return c;
}

std::string format_system_counters(const SystemCounters& c) {
  ItemWriter out;
  out.write_int(c.caller_number);
  out.write_int(c.user_count);
  out.write_int(c.caller_log_count);
  out.write_int(c.bulletin_marker);
  out.write_int(c.message_serial);
  out.write_int(c.file_serial);
  out.end_line();

  out.write_int(c.directory_count);
  out.write_int(c.sub_count);
  out.write_int(c.directory_id_counter);
  out.write_int(c.sub_id_counter);
  out.write_int(c.door_count);
  out.end_line();

  out.write_int(c.new_user_points);
  out.write_single(c.uploader_credit_factor);
  out.write_single(c.upload_time_credit_factor);
  out.write_int(c.file_points_shown);
  out.write_int(c.reserved_3);
  out.end_line();

  out.write_string(c.last_caller);
  out.write_string(c.caller_before);
  out.write_string(c.last_call_stamp);
  out.write_string(c.reserved_4);
  out.write_string(c.new_user_password);
  out.write_string(c.sysop_password);
  out.end_line();
  return out.text();
}

}  // namespace tw::board
