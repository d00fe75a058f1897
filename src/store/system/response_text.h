#pragma once
// Response texts: numbered texts in RESPONSE.@SC, records of 99 bytes padded with blanks.

#include <cstdint>
#include <string>

#include "platform/dos/dos_files.h"
#include "store/kit/fixed_text.h"
#include "store/kit/record_layout.h"

namespace tw::store {

inline constexpr int kResponseRecordLength = 99;

// Record n holds response n.
struct ResponseRecord {
  FixedText<kResponseRecordLength> text;

  static constexpr auto kLayout =
      record_layout<kResponseRecordLength>(field(0, &ResponseRecord::text));
};

// Response n with trailing blanks removed, or "RESPONSE #" + n in signed form +
// " NOT AVAILABLE!" when the record does not lie within the file (or the file is not open).
[[nodiscard]] std::string ResponseText(const platform::DosFile& file, int n);

}  // namespace tw::store
