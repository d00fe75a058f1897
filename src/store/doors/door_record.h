#pragma once
// DoorRecord: one door of DOORDATA.@SC, 128 bytes. Integers are little-endian and signed; text
// fields are fixed width and blank-padded. The bytes no field uses travel with the record.

#include <array>
#include <cstdint>
#include <string_view>

#include "store/kit/fixed_text.h"
#include "store/kit/record_layout.h"

namespace tw::store {

// The file a door reads to learn who the caller is, written into the system directory.
enum class DropFileType : int16_t { kNone = 0, kChainTxt = 1, kDorinfo = 2, kDoorSys = 3 };

struct DoorRecord {
  FixedText<30> name;
  FixedText<40> batch_file;  // full DOS path
  FixedText<12> created;     // the first 12 characters of a DateStamp
  std::array<char, 25> unused_82{};
  FixedText<1> restriction;  // a blank means none
  int16_t security_level = 0;
  int16_t needs_ansi = 0;  // 0 or 1
  int32_t times_used = 0;
  int16_t reserved = 0;    // 1 when the record is created
  int16_t drop_file = 0;   // a DropFileType
  int16_t local_only = 0;  // 0 or 1
  std::array<char, 6> unused_122{};

  // The drop file as a type; a value outside 0..3 (a damaged record) means none.
  [[nodiscard]] DropFileType drop_file_type() const {
    return drop_file >= 0 && drop_file <= 3 ? static_cast<DropFileType>(drop_file)
                                            : DropFileType::kNone;
  }

  bool operator==(const DoorRecord&) const = default;

  static constexpr auto kLayout = record_layout<128>(
      field(0, &DoorRecord::name), field(30, &DoorRecord::batch_file),
      field(70, &DoorRecord::created), field(82, &DoorRecord::unused_82),
      field(107, &DoorRecord::restriction), field(108, &DoorRecord::security_level),
      field(110, &DoorRecord::needs_ansi), field(112, &DoorRecord::times_used),
      field(116, &DoorRecord::reserved), field(118, &DoorRecord::drop_file),
      field(120, &DoorRecord::local_only), field(122, &DoorRecord::unused_122));
};

// The record of a door just created: "A New Door program!" running GENERIC.BAT in the batch
// directory, dated today, level 20, ANSI needed, CHAIN.TXT, open to remote callers.
[[nodiscard]] DoorRecord new_door_record(std::string_view batch_directory,
                                         std::string_view date_stamp);

}  // namespace tw::store
