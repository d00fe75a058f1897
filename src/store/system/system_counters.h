#pragma once
// SystemCounters: the board-wide counters of BBSDATA.@SC, read at start-up and rewritten whole
// (atomically) whenever one changes.

#include <cstdint>
#include <string>
#include <string_view>

namespace tw::store {

// What the new-user and sysop passwords hold instead of a password: none is asked; and, for the
// new-user password only, no new users are taken.
inline constexpr std::string_view kNoPassword = "*-*";
inline constexpr std::string_view kRegistrationClosed = "*=*";

struct SystemCounters {
  // line 1
  int32_t caller_number = 0;
  int16_t user_count = 0;
  int16_t caller_log_count = 0;
  int32_t bulletin_marker = 0;
  int32_t message_serial = 0;
  int32_t file_serial = 0;
  // line 2
  int16_t directory_count = 0;
  int16_t sub_count = 0;
  int16_t directory_id_counter = 0;
  int16_t sub_id_counter = 0;
  int16_t door_count = 0;
  // line 3
  int16_t new_user_points = 0;
  float uploader_credit_factor = 0;
  float upload_time_credit_factor = 0;
  int16_t file_points_shown = 0;
  int16_t reserved_3 = 0;
  // line 4
  std::string last_caller;
  std::string caller_before;
  std::string last_call_stamp;
  std::string reserved_4;
  std::string new_user_password = std::string(kNoPassword);
  std::string sysop_password = std::string(kNoPassword);

  bool operator==(const SystemCounters&) const = default;
};

// Throws platform::RuntimeError for a file that ends early or holds text where a number belongs.
[[nodiscard]] SystemCounters parse_system_counters(std::string_view file_bytes);
// The four lines, numbers in plain decimal, singles in their shortest form (".5"), strings
// quoted, each line ended by CR LF.
[[nodiscard]] std::string format_system_counters(const SystemCounters& counters);

}  // namespace tw::store
