#include "board/response_text.h"

#include "board/board.h"
#include "board/number_text.h"

namespace tw::board {

std::string ResponseText(Board& board, int n) {
  const platform::DosFile& file = board.open.response;
  const int64_t at = record_start<ResponseRecord>(n);
  if (n >= 1 && file.is_open() && at < file.length()) {
    // A last record cut short reads as far as it goes.
    std::string bytes = file.read_at(at, kRecordSize<ResponseRecord>);
    bytes.resize(kRecordSize<ResponseRecord>, ' ');
    return decode_record<ResponseRecord>(bytes).text.trimmed();
  }
  return "RESPONSE #" + signed_form(n) + " NOT AVAILABLE!";
}

}  // namespace tw::board
