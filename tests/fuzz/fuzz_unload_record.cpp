// UNLOAD.@SC from any bytes: read or refused with a run-time error; what is read is written back
// as a file that reads the same, and the activity log it gives back always has its end marker.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "board/unload_record.h"
#include "platform/core/runtime_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tw::board;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const UnloadRecord record = parse_unload_record(bytes);
    if (parse_unload_record(format_unload_record(record)) != record) std::abort();
    CallState call;
    ActivityLog log;
    apply_unload_record(record, call, log);
    if (log.through_marker().back() != ActivityLog::kEndMarker) std::abort();
    log.append("M");
    log.append(std::string(5000, 'x'));
    if (log.through_marker().back() != ActivityLog::kEndMarker) std::abort();
  } catch (const tw::platform::RuntimeError&) {
  }
  return 0;
}
