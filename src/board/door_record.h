#pragma once
// DoorRecord: one door of DOORDATA.@SC, 128 bytes. Integers are little-endian and signed; text
// fields are fixed width and blank-padded. The bytes no field uses travel with the record.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "board/fixed_text.h"

namespace tw::board {

// The file a door reads to learn who the caller is, written into the system directory.
enum class DropFileType : int16_t { kNone = 0, kChainTxt = 1, kDorinfo = 2, kDoorSys = 3 };

struct DoorRecord {
  static constexpr size_t kSize = 128;

  FixedText<30> name;        // 0
  FixedText<40> batch_file;  // 30: full DOS path
  FixedText<12> created;     // 70: the first 12 characters of a DateStamp
  std::array<char, 25> unused_82{};
  char restriction = ' ';      // 107: blank = none
  int16_t security_level = 0;  // 108
  int16_t needs_ansi = 0;      // 110: 0 or 1
  int32_t times_used = 0;      // 112
  int16_t reserved = 0;        // 116: 1 when the record is created
  int16_t drop_file = 0;       // 118: a DropFileType
  int16_t local_only = 0;      // 120: 0 or 1
  std::array<char, 6> unused_122{};

  // The drop file as a type; a value outside 0..3 (a damaged record) means none.
  [[nodiscard]] DropFileType drop_file_type() const;

  // The 128 bytes as stored, and back. decode() takes exactly kSize bytes.
  [[nodiscard]] std::string encode() const;
  [[nodiscard]] static DoorRecord decode(std::string_view bytes);

  bool operator==(const DoorRecord&) const = default;
};

// The record of a door just created: "A New Door program!" running GENERIC.BAT in the batch
// directory, dated today, level 20, ANSI needed, CHAIN.TXT, open to remote callers.
[[nodiscard]] DoorRecord new_door_record(std::string_view batch_directory,
                                         std::string_view date_stamp);

}  // namespace tw::board
