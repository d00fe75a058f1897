#include "store/system/response_text.h"

#include "store/kit/fixed_text.h"
#include "store/kit/number_text.h"

namespace tw::board {

std::string ResponseText(const platform::DosFile& file, int n) {
  const int64_t offset = (static_cast<int64_t>(n) - 1) * kResponseRecordLength;
  if (n >= 1 && file.is_open() && offset < file.length()) {
    return rtrim(file.read_at(offset, kResponseRecordLength));
  }
  return "RESPONSE #" + signed_form(n) + " NOT AVAILABLE!";
}

}  // namespace tw::board
