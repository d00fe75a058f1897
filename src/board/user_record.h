#pragma once
// UserRecord: one account, 1536 bytes in USERS.@SC. Integers are little-endian and signed; text
// fields are fixed width, blank-padded, code page 437. The bytes no field uses travel with the
// record unchanged.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "board/fixed_text.h"

namespace tw::board {

struct UserRecord {
  static constexpr size_t kSize = 1536;

  FixedText<30> name;           // 0: upper case; "*-*" for a deleted account
  FixedText<12> phone;          // 30: ###-###-####
  FixedText<10> password;       // 42: upper case
  FixedText<30> first_name;     // 52: real first name, or city and state
  FixedText<80> macro1;         // 82: CTRL-E
  FixedText<80> macro2;         // 162: CTRL-R
  FixedText<30> restrictions;   // 242: restriction letters
  FixedText<20> last_call;      // 272: first 20 characters of a DateStamp, or "Never"
  FixedText<80> sub_newscan;    // 292: one '1' per sub-board in the newscan
  FixedText<512> mail_waiting;  // 372: 5-character mail slot numbers
  FixedText<384> notices;       // 884: receipt notices, each ended by CR
  FixedText<15> birthdate;      // 1268: MM/DD/YY
  std::array<char, 161> unused_1283{};
  int16_t calls = 0;                // 1444
  int16_t calls_today = 0;          // 1446
  int32_t last_caller_number = 0;   // 1448
  int32_t message_mark = 0;         // 1452
  int32_t file_mark = 0;            // 1456
  int32_t upload_kbytes = 0;        // 1460
  int16_t uploads = 0;              // 1464
  int32_t download_kbytes = 0;      // 1466
  int16_t downloads = 0;            // 1470
  int32_t file_points = 0;          // 1472
  int16_t max_calls_per_day = 0;    // 1476: 0 = no limit
  int16_t max_minutes_per_day = 0;  // 1478: 0 = the security level's limit
  int16_t sub_stamp = 0;            // 1480
  int16_t security_level = 0;       // 1482
  int16_t posts = 0;                // 1484
  int16_t mail_sent = 0;            // 1486
  int16_t mail_received = 0;        // 1488
  int16_t ansi = 0;                 // 1490
  int16_t page_length = 0;          // 1492
  int16_t clear_screens = 0;        // 1494
  int16_t expert = 0;               // 1496
  int16_t long_descriptions = 0;    // 1498
  int16_t editor_mode = 0;          // 1500
  std::array<char, 2> unused_1502{};
  int16_t hack_count = 0;     // 1504: wrong passwords typed since the owner's last logon
  int16_t seconds_today = 0;  // 1506
  int32_t total_minutes = 0;  // 1508
  int16_t list_mode = 0;      // 1512
  int32_t last_speed = 0;     // 1514
  std::array<char, 4> unused_1518{};
  int16_t read_anonymously = 0;  // 1522
  int16_t hide_readers = 0;      // 1524
  int16_t granted_points = 0;    // 1526
  std::array<char, 8> unused_1528{};

  // The 1536 bytes of the record as stored, and back. decode() takes exactly kSize bytes.
  [[nodiscard]] std::string encode() const;
  [[nodiscard]] static UserRecord decode(std::string_view bytes);

  bool operator==(const UserRecord&) const = default;
};

}  // namespace tw::board
