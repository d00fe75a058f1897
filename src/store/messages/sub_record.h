#pragma once
// SubRecord: one sub-board, a 128-byte record of SUBDATA.@SC (record n is sub n). Integers are
// little-endian and signed; text fields are fixed width and blank-padded. The spare bytes travel
// with the record unchanged.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/kit/fixed_text.h"
#include "store/kit/record_layout.h"

namespace tw::store {

struct SubRecord {
  static constexpr size_t kSize = 128;

  FixedText<35> name;        // 0: shown to callers
  FixedText<30> title_file;  // 35: the title/record file in the message directory
  FixedText<30> location;    // 65: directory of SUB.n and the M files, ending in "\"
  FixedText<3> sub_type;     // 95: "M" messages, "V" voting topics, "VM" both
  FixedText<1> restriction;  // 98: blank = none
  std::array<char, 1> spare_99{' '};
  int16_t message_count = 0;  // 100: headers in the title/record file
  int16_t max_messages = 50;  // 102: 5 to 500
  int16_t access_level = 10;  // 104
  int16_t post_level = 20;    // 106
  int16_t anonymous_ok = 0;   // 108
  int16_t max_upload = 3780;  // 110: bytes; 0 forbids uploads
  std::array<char, 2> spare_112{};
  int16_t net_number = 0;  // 114: 0 = a local sub; only ever shown
  std::array<char, 2> spare_116{};
  int32_t highest_serial = 0;   // 118: the newest message's serial; 0 when empty
  int16_t abs_number = 0;       // 122: names SUB.n; never changes
  int16_t max_post_level = 99;  // 124: sysop levels are exempt
  std::array<char, 2> spare_126{};

  [[nodiscard]] bool takes_votes() const { return sub_type.view().find('V') != std::string::npos; }
  [[nodiscard]] bool takes_messages() const {
    return sub_type.view().find('M') != std::string::npos;
  }
  [[nodiscard]] char restriction_char() const { return restriction[0]; }

  bool operator==(const SubRecord&) const = default;

  static constexpr auto kLayout = record_layout<kSize>(
      field(0, &SubRecord::name), field(35, &SubRecord::title_file),
      field(65, &SubRecord::location), field(95, &SubRecord::sub_type),
      field(98, &SubRecord::restriction), field(99, &SubRecord::spare_99),
      field(100, &SubRecord::message_count), field(102, &SubRecord::max_messages),
      field(104, &SubRecord::access_level), field(106, &SubRecord::post_level),
      field(108, &SubRecord::anonymous_ok), field(110, &SubRecord::max_upload),
      field(112, &SubRecord::spare_112), field(114, &SubRecord::net_number),
      field(116, &SubRecord::spare_116), field(118, &SubRecord::highest_serial),
      field(122, &SubRecord::abs_number), field(124, &SubRecord::max_post_level),
      field(126, &SubRecord::spare_126));
};

// A sub as the sub table makes it: "An Awesome Sub Board! (ABSSub=n)", title file "TTL.n", kept
// in the message directory, messages only, 50 messages, access 10, posting 20 to 99.
[[nodiscard]] SubRecord new_sub_record(int16_t abs_number, std::string_view message_directory);

// The sub a new board starts with, open to every validated caller for reading and posting.
[[nodiscard]] SubRecord first_sub_record(std::string_view message_directory);

// The text file of a sub: its location + "SUB." + the absolute number.
[[nodiscard]] std::string sub_text_path(const SubRecord& sub);
// The file of a message kept outside SUB.n: its location + "M" + the serial.
[[nodiscard]] std::string message_file_path(const SubRecord& sub, int32_t serial);

}  // namespace tw::store
