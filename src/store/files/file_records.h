#pragma once
// The file section's two record formats. DIRDATA.@SC holds one DirRecord of 128 bytes per file
// directory (record n for directory n); each directory's file list (its title_file, in the file
// directory) holds one FileRecord of 350 bytes per file, in listing order. Integers are
// little-endian and signed; text fields are fixed width and blank-padded; the bytes no field
// uses travel with the record.

#include <array>
#include <cstdint>

#include "store/kit/fixed_text.h"
#include "store/kit/record_layout.h"

namespace tw::store {

struct DirRecord {
  FixedText<35> name;        // 0
  FixedText<30> title_file;  // 35: file name of the file list, no path
  FixedText<30> location;    // 65: the disk directory of the files, ending in a backslash
  FixedText<1> restriction;  // 95: a blank means none
  std::array<char, 12> reserved_96{};
  int16_t file_count = 0;       // 108
  int16_t max_files = 100;      // 110: 5 to 500
  int16_t download_level = 20;  // 112
  int16_t upload_level = 20;    // 114
  int16_t forward_dir = 0;      // 116: absolute number receiving this directory's uploads
  int16_t kb_per_point = 50;    // 118: 0 = downloads free unless a file has a price
  int16_t kb_per_credit = 10;   // 120: 0 = uploads earn no points
  std::array<char, 2> reserved_122{};
  int32_t newest_serial = 0;  // 124

  bool operator==(const DirRecord&) const = default;

  static constexpr auto kLayout = record_layout<128>(
      field(0, &DirRecord::name), field(35, &DirRecord::title_file),
      field(65, &DirRecord::location), field(95, &DirRecord::restriction),
      field(96, &DirRecord::reserved_96), field(108, &DirRecord::file_count),
      field(110, &DirRecord::max_files), field(112, &DirRecord::download_level),
      field(114, &DirRecord::upload_level), field(116, &DirRecord::forward_dir),
      field(118, &DirRecord::kb_per_point), field(120, &DirRecord::kb_per_credit),
      field(122, &DirRecord::reserved_122), field(124, &DirRecord::newest_serial));
};

struct FileRecord {
  FixedText<12> file_name;          // 0: lower case
  FixedText<48> description;        // 12: at most 47 characters
  FixedText<212> long_description;  // 60: up to 4 lines each ended by CR; "*-*" for none
  FixedText<40> uploader;           // 272: name, two blanks, "(#", account number, ")"
  FixedText<12> upload_date;        // 312: "Aug 05, 1992"
  FixedText<12> upload_stamp;       // 324: YYYYMMDDHHMM
  std::array<char, 2> reserved_336{};
  int16_t download_count = 0;  // 338
  int16_t point_value = 0;     // 340: -1 free, 0 automatic, above 0 this price
  int16_t required_level = 0;  // 342
  std::array<char, 2> reserved_344{};
  int32_t serial = 0;  // 346

  bool operator==(const FileRecord&) const = default;

  static constexpr auto kLayout = record_layout<350>(
      field(0, &FileRecord::file_name), field(12, &FileRecord::description),
      field(60, &FileRecord::long_description), field(272, &FileRecord::uploader),
      field(312, &FileRecord::upload_date), field(324, &FileRecord::upload_stamp),
      field(336, &FileRecord::reserved_336), field(338, &FileRecord::download_count),
      field(340, &FileRecord::point_value), field(342, &FileRecord::required_level),
      field(344, &FileRecord::reserved_344), field(346, &FileRecord::serial));
};

}  // namespace tw::store
