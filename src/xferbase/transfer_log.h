#pragma once
// DSZ.LOG, the transfer log a batch download leaves in the system directory: one line per file
// in the order of FILES.LST. The first character E or L (either case) means the file was not
// sent, anything else that it was; the five characters before the first " cps" are the
// throughput. A line longer than 150 characters makes the rest of the log untrustworthy.

#include <cstdint>
#include <string_view>
#include <vector>

namespace tw::xferbase {

struct LoggedFile {
  bool sent = false;
  int16_t cps = 0;  // 0 when the line carries no figure; 9999 for figures above 32767
};

struct TransferLog {
  std::vector<LoggedFile> files;  // one per line read, at most as many as were asked for
  bool unusable = false;          // reading stopped at an overlong line
};

// Reads the log's bytes for at most `entries` files (lines beyond them are ignored). Lines end
// in CR LF, CR or LF; an empty line counts as a line (of a file sent).
[[nodiscard]] TransferLog read_transfer_log(std::string_view bytes, size_t entries);

// The throughput of one line: the five characters before " cps" read as a number.
[[nodiscard]] int16_t throughput(std::string_view line);

}  // namespace tw::xferbase
