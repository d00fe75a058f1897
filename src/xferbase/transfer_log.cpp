/*
 * Turns the text of a batch download's log into per-file results: read_transfer_log cuts the bytes
 * into lines and judges each by its first character, and throughput supplies the figure beside it.
 */
#include "xferbase/transfer_log.h"

namespace tw::xferbase {

namespace {

constexpr size_t kLongestTrusted = 150;

}  // namespace

int16_t throughput(std::string_view line) {
  // With fewer than five characters before the match, the field is just what stands there. At most
  // five digits are read, so value stays below 100000; "40000 cps" comes back as 9999.
  const size_t at = line.find(" cps");
  if (at == std::string_view::npos) return 0;
  const std::string_view field = line.substr(at >= 5 ? at - 5 : 0, at >= 5 ? 5 : at);
  // VAL: blanks are skipped, a sign may lead, digits are read until anything else.
  int64_t value = 0;
  bool negative = false;
  bool begun = false;
  for (const char c : field) {
    if (c == ' ' && !begun) continue;
    if ((c == '-' || c == '+') && !begun) {
      negative = c == '-';
      begun = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    begun = true;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value > 32767) return 9999;
  if (value < 0) return 0;
  return static_cast<int16_t>(value);
}

TransferLog read_transfer_log(std::string_view bytes, size_t entries) {
  TransferLog log;
  size_t p = 0;
  while (p < bytes.size() && log.files.size() < entries) {
    size_t end = bytes.find_first_of("\r\n", p);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(p, end - p);
    p = end;
    if (p < bytes.size() && bytes[p] == '\r') ++p;
    if (p < bytes.size() && bytes[p] == '\n') ++p;
    if (line.size() > kLongestTrusted) {
      log.unusable = true;
      break;
    }
    // The blank stands in for the missing first character, since front() on an empty line is
    // undefined.
    const char first = line.empty() ? ' ' : line.front();
    const bool aborted = first == 'E' || first == 'e' || first == 'L' || first == 'l';
    log.files.push_back({!aborted, throughput(line)});
  }
  return log;
}

}  // namespace tw::xferbase
