// An uploaded message file from any bytes, through the long-line splitter and the ANSI-bomb
// filter: no line grows past 301 characters and the cut marks, and the splitter loses nothing
// but the line ends it cuts at (and the LFs it drops).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "board/board.h"
#include "msgbase/message_upload.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"

namespace {

namespace fs = std::filesystem;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

const fs::path& drive() {
  static const fs::path path = [] {
    // Memory-backed when the host has it: the store syncs its rewrites, which a disk makes slow.
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path p = base / ("tarnwick-fuzz-upload-" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  {
    std::FILE* f = std::fopen((drive() / "UPLOAD.TXT").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // One PC for the whole run (building one costs more than an input); a fresh Board each time.
  static tw::platform::Pc& pc = []() -> tw::platform::Pc& {
    tw::platform::Pc::Devices devices;
    devices.clock = std::make_unique<tw::platform::VirtualClock>();
    devices.headless = true;
    static tw::platform::Pc the_pc(std::move(devices));
    the_pc.dos().map_drive('C', drive());
    return the_pc;
  }();
  static tw::serial::PortDriver port(pc);
  tw::board::Board board(pc, port);

  tw::platform::DosFile file = pc.dos().open("C:\\UPLOAD.TXT", tw::platform::OpenMode::kInput);
  tw::msgbase::UploadLineReader reader(file);
  // Every byte but the line ends comes out in order; the cuts only add their marks.
  std::string expected;
  for (const char c : bytes)
    if (c != '\r' && c != '\n') expected += c;
  size_t matched = 0;
  while (const std::optional<std::string> line = reader.next_line()) {
    check(line->size() <= 301 + 4 + 3);
    for (const char c : *line)
      if (matched < expected.size() && expected[matched] == c) ++matched;
    const std::string defused = tw::msgbase::defuse_ansi_bombs(board, *line);
    check(defused.find('\a') == std::string::npos);
  }
  check(matched == expected.size());
  return 0;
}
