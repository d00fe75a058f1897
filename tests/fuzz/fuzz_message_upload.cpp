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
#include "fuzz_board.h"
#include "msgbase/message_upload.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"

namespace {

namespace fs = std::filesystem;

const fs::path& drive() {
  static const fs::path path = tw::fuzz::make_drive("upload");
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
  static const std::unique_ptr<tw::platform::Pc> the_pc = tw::fuzz::make_pc(drive());
  tw::platform::Pc& pc = *the_pc;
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
    tw::fuzz::check(line->size() <= 301 + 4 + 3);
    for (const char c : *line)
      if (matched < expected.size() && expected[matched] == c) ++matched;
    const std::string defused = tw::msgbase::defuse_ansi_bombs(board, *line);
    tw::fuzz::check(defused.find('\a') == std::string::npos);
  }
  tw::fuzz::check(matched == expected.size());
  return 0;
}
