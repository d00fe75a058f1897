#include "store/system/response_text.h"

#include "store/kit/number_text.h"

namespace tw::store {

std::string ResponseText(const platform::DosFile& file, int n) {
  const int64_t at = record_start<ResponseRecord>(n);
  if (n >= 1 && file.is_open() && at < file.length()) {
    // A last record cut short reads as far as it goes.
    std::string bytes = file.read_at(at, kRecordSize<ResponseRecord>);
    bytes.resize(kRecordSize<ResponseRecord>, ' ');
    return decode_record<ResponseRecord>(bytes).text.trimmed();
  }
  return "RESPONSE #" + signed_form(n) + " NOT AVAILABLE!";
}

}  // namespace tw::store
