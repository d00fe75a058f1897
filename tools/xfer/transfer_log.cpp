/*
 * Builds one log line; clamping both numbers to their columns keeps the head at 29 characters, so
 * a name cut to 100 plus CR LF gives at most 131.
 */
#include "xfer/transfer_log.h"

#include <algorithm>
#include <cstdio>

namespace tw::xfer {

std::string log_line(bool sent, int64_t bytes, int64_t cps, std::string_view name) {
  char head[64];
  std::snprintf(head, sizeof head, "%c %10lld bytes %5lld cps ", sent ? 'Z' : 'E',
                static_cast<long long>(std::clamp<int64_t>(bytes, 0, 9999999999)),
                static_cast<long long>(std::clamp<int64_t>(cps, 0, 99999)));
  std::string line = head;
  line += name.substr(0, 100);
  line += "\r\n";
  return line;
}

}  // namespace tw::xfer
