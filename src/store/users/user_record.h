#pragma once
// UserRecord: one account, 1536 bytes in USERS.@SC. Integers are little-endian and signed; text
// fields are fixed width, blank-padded, code page 437. The bytes no field uses travel with the
// record unchanged.

#include <array>
#include <cstdint>
#include <string_view>

#include "store/kit/fixed_text.h"
#include "store/kit/record_layout.h"

namespace tw::store {

struct UserRecord {
  static constexpr size_t kSize = 1536;

  FixedText<30> name;           // upper case; "*-*" for a deleted account
  FixedText<12> phone;          // ###-###-####
  FixedText<10> password;       // upper case
  FixedText<30> first_name;     // real first name, or city and state
  FixedText<80> macro1;         // CTRL-E
  FixedText<80> macro2;         // CTRL-R
  FixedText<30> restrictions;   // restriction letters
  FixedText<20> last_call;      // first 20 characters of a DateStamp, or "Never"
  FixedText<80> sub_newscan;    // one '1' per sub-board in the newscan
  FixedText<512> mail_waiting;  // 5-character mail slot numbers
  FixedText<384> notices;       // receipt notices, each ended by CR
  FixedText<15> birthdate;      // MM/DD/YY
  std::array<char, 161> unused_1283{};
  int16_t calls = 0;
  int16_t calls_today = 0;
  int32_t last_caller_number = 0;
  int32_t message_mark = 0;
  int32_t file_mark = 0;
  int32_t upload_kbytes = 0;
  int16_t uploads = 0;
  int32_t download_kbytes = 0;
  int16_t downloads = 0;
  int32_t file_points = 0;
  int16_t max_calls_per_day = 0;    // 0 = no limit
  int16_t max_minutes_per_day = 0;  // 0 = the security level's limit
  int16_t sub_stamp = 0;
  int16_t security_level = 0;
  int16_t posts = 0;
  int16_t mail_sent = 0;
  int16_t mail_received = 0;
  int16_t ansi = 0;
  int16_t page_length = 0;
  int16_t clear_screens = 0;
  int16_t expert = 0;
  int16_t long_descriptions = 0;
  int16_t editor_mode = 0;
  std::array<char, 2> unused_1502{};
  int16_t hack_count = 0;  // wrong passwords typed since the owner's last logon
  int16_t seconds_today = 0;
  int32_t total_minutes = 0;
  int16_t list_mode = 0;
  int32_t last_speed = 0;
  std::array<char, 4> unused_1518{};
  int16_t read_anonymously = 0;
  int16_t hide_readers = 0;
  int16_t granted_points = 0;
  std::array<char, 8> unused_1528{};

  bool operator==(const UserRecord&) const = default;

  static constexpr auto kLayout = record_layout<kSize>(
      field(0, &UserRecord::name), field(30, &UserRecord::phone), field(42, &UserRecord::password),
      field(52, &UserRecord::first_name), field(82, &UserRecord::macro1),
      field(162, &UserRecord::macro2), field(242, &UserRecord::restrictions),
      field(272, &UserRecord::last_call), field(292, &UserRecord::sub_newscan),
      field(372, &UserRecord::mail_waiting), field(884, &UserRecord::notices),
      field(1268, &UserRecord::birthdate), field(1283, &UserRecord::unused_1283),
      field(1444, &UserRecord::calls), field(1446, &UserRecord::calls_today),
      field(1448, &UserRecord::last_caller_number), field(1452, &UserRecord::message_mark),
      field(1456, &UserRecord::file_mark), field(1460, &UserRecord::upload_kbytes),
      field(1464, &UserRecord::uploads), field(1466, &UserRecord::download_kbytes),
      field(1470, &UserRecord::downloads), field(1472, &UserRecord::file_points),
      field(1476, &UserRecord::max_calls_per_day), field(1478, &UserRecord::max_minutes_per_day),
      field(1480, &UserRecord::sub_stamp), field(1482, &UserRecord::security_level),
      field(1484, &UserRecord::posts), field(1486, &UserRecord::mail_sent),
      field(1488, &UserRecord::mail_received), field(1490, &UserRecord::ansi),
      field(1492, &UserRecord::page_length), field(1494, &UserRecord::clear_screens),
      field(1496, &UserRecord::expert), field(1498, &UserRecord::long_descriptions),
      field(1500, &UserRecord::editor_mode), field(1502, &UserRecord::unused_1502),
      field(1504, &UserRecord::hack_count), field(1506, &UserRecord::seconds_today),
      field(1508, &UserRecord::total_minutes), field(1512, &UserRecord::list_mode),
      field(1514, &UserRecord::last_speed), field(1518, &UserRecord::unused_1518),
      field(1522, &UserRecord::read_anonymously), field(1524, &UserRecord::hide_readers),
      field(1526, &UserRecord::granted_points), field(1528, &UserRecord::unused_1528));
};

// From this security level on a caller is a sysop: the sysop's commands in every section, the
// file ownership rules, doors and subs without restriction.
inline constexpr int16_t kSysopLevel = 98;
[[nodiscard]] inline bool is_sysop(const UserRecord& record) {
  return record.security_level >= kSysopLevel;
}

// From this security level on a caller has no limits: no daily time or call limit, no download
// ratio or cost, no upload size check, and the author of an anonymous message or letter shown.
inline constexpr int16_t kNoLimitsLevel = 90;
[[nodiscard]] inline bool has_no_limits(const UserRecord& record) {
  return record.security_level >= kNoLimitsLevel;
}

// From this security level on a caller is validated (a new user comes in below it): mail and
// bulletins at logon, the board's commands that need a validated caller.
inline constexpr int16_t kValidatedLevel = 10;
[[nodiscard]] inline bool is_validated(const UserRecord& record) {
  return record.security_level >= kValidatedLevel;
}

// From this security level on a caller may post and write letters anonymously.
inline constexpr int16_t kAnonymousLevel = 80;

// From the message base menu this level and above may post above a sub's most, one below the
// sysops, who may do so from anywhere.
inline constexpr int16_t kMenuPostExemptLevel = kSysopLevel - 1;

// The name of a deleted account; the next new user takes its number.
inline constexpr std::string_view kDeletedName = "*-*";
[[nodiscard]] inline bool is_deleted(const UserRecord& record) {
  return record.name.trimmed() == kDeletedName;
}

}  // namespace tw::store
