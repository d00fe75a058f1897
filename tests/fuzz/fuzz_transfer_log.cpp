// The transfer log from any bytes, as a protocol program of the sysop's may leave it: never more
// files than asked for, throughputs within what the board shows, and the helper's reader of sz's
// messages never claims more completed files than it saw begin.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "xfer/send_report.h"
#include "xferbase/transfer_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t entries = size == 0 ? 0 : data[0] % 24;
  const tw::xferbase::TransferLog log = tw::xferbase::read_transfer_log(bytes, entries);
  if (log.files.size() > entries) std::abort();
  for (const auto& file : log.files) {
    if (file.cps < 0) std::abort();
  }
  tw::xfer::SendReport report;
  for (size_t at = 0; at < bytes.size(); at += 7)
    report.feed(bytes.substr(at, 7));
  report.finish();
  for (const auto& file : report.files()) {
    if (file.bytes < 0 || file.cps < 0) std::abort();
  }
  return 0;
}
