/*
 * Converts the counters file to a SystemCounters and back, with one table for both directions so
 * that they cannot drift apart. The order of the table, not that of the struct, sets the order in
 * the file.
 */
#include "store/system/system_counters.h"

#include "store/kit/item_layout.h"
#include "store/kit/item_reader.h"

namespace tw::store {
namespace {

using C = SystemCounters;

// Reordering these items changes how existing files are read; items of the same type would swap
// values without an error.
constexpr auto kCounterItems = item_layout(
    item(&C::caller_number), item(&C::user_count), item(&C::caller_log_count),
    item(&C::bulletin_marker), item(&C::message_serial), item(&C::file_serial), line_end(),

    item(&C::directory_count), item(&C::sub_count), item(&C::directory_id_counter),
    item(&C::sub_id_counter), item(&C::door_count), line_end(),

    item(&C::new_user_points), item(&C::uploader_credit_factor),
    item(&C::upload_time_credit_factor), item(&C::file_points_shown), item(&C::reserved_3),
    line_end(),

    item(&C::last_caller), item(&C::caller_before), item(&C::last_call_stamp), item(&C::reserved_4),
    item(&C::new_user_password), item(&C::sysop_password), line_end());

}  // namespace

SystemCounters parse_system_counters(std::string_view file_bytes) {
  ItemReader in(file_bytes);
  SystemCounters c;
  // Works on a local value, so an exception leaves the caller's counters untouched.
  read_items(in, kCounterItems, c);
  return c;
}

std::string format_system_counters(const SystemCounters& c) {
  return write_items(kCounterItems, c);
}

}  // namespace tw::store
