// CONFIG.@SC and BBSDATA.@SC from any bytes: a file is read or refused with a run-time error,
// never a crash or a hang, and whatever is read is written back as a file that reads the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/core/runtime_error.h"
#include "store/kit/item_reader.h"
#include "store/new_board.h"
#include "store/system/board_config.h"
#include "store/system/system_counters.h"

namespace {

using tw::fuzz::check;

void check_config(std::string_view bytes) {
  using namespace tw::store;
  try {
    const BoardConfig config = parse_board_config(bytes);
    check(parse_board_config(format_board_config(config)) == config);
  } catch (const tw::platform::RuntimeError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tw::store;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_config(bytes);
  // The input spliced into a good file reaches the items far down a configuration too: the
  // first two bytes say where it goes, the rest replaces as many bytes there.
  if (size >= 2) {
    std::string good = format_board_config(new_board_config());
    const size_t at = (size_t{data[0]} << 8 | data[1]) % good.size();
    good.replace(at, std::min(size - 2, good.size() - at), bytes.substr(2));
    check_config(good);
  }
  try {
    const SystemCounters counters = parse_system_counters(bytes);
    const std::string written = format_system_counters(counters);
    check(parse_system_counters(written) == counters);
    check(format_system_counters(parse_system_counters(written)) == written);
  } catch (const tw::platform::RuntimeError&) {
  }
  // Item by item, as strings: every read either moves on or ends the file.
  ItemReader in(bytes);
  try {
    while (!in.at_end()) {
      const size_t before = in.position();
      const std::string item = in.read_string();
      check(in.position() > before && item.size() <= ItemReader::kMaxItemLength);
    }
  } catch (const tw::platform::RuntimeError&) {
  }
  return 0;
}
