#pragma once
// IndexEntry: one record of the alphabetical index ALPHAUSR.@SC, 33 bytes: the 30-byte name as in
// the user record and the account number. The 33rd byte is never written, so a file of N entries
// written in order is 33 * N - 1 bytes long.

#include <cstdint>

#include "store/kit/fixed_text.h"
#include "store/kit/record_layout.h"

namespace tw::store {

struct IndexEntry {
  FixedText<30> name;
  int16_t number = 0;

  bool operator==(const IndexEntry&) const = default;

  static constexpr auto kLayout = record_layout<33>(
      field(0, &IndexEntry::name), field(30, &IndexEntry::number), never_written(32, 1));
};

}  // namespace tw::store
