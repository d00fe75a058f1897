#pragma once
// The lines of the transfer log a batch download leaves behind, one per file in the order of
// the list: the first character says what happened ("Z" sent, "E" not sent), the five
// characters before " cps" the throughput. Lines stay well under the 150 characters the board
// trusts.

#include <cstdint>
#include <string>
#include <string_view>

namespace tw::xfer {

[[nodiscard]] std::string log_line(bool sent, int64_t bytes, int64_t cps, std::string_view name);

}  // namespace tw::xfer
