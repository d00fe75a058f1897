// An uploaded message file from any bytes, through the long-line splitter and the upload
// filter: no line grows past 301 characters and the cut marks, and the splitter loses nothing
// but the line ends it cuts at (and the LFs it drops). What the filter lets out holds no
// control that acts on a terminal and no escape but a whole kept sequence, is let out the same
// when filtered again, and comes out the same wherever the lines were cut.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz_board.h"
#include "msgbase/message_upload.h"
#include "platform/pc/pc.h"
#include "store/messages/upload_filter.h"

namespace {

namespace fs = std::filesystem;

// Only text and whole sequences ESC "[" digits/":"/";" and a kept final byte.
bool harmless(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\a' || c == '\x05' || c == '\x0E' || c == '\x0F') return false;
    if (c != '\x1B') continue;
    if (++i >= text.size() || text[i] != '[') return false;
    while (++i < text.size() && text[i] >= '0' && text[i] <= ';') {
    }
    if (i >= text.size() || std::string_view("ABCDHfJKmsu").find(text[i]) == std::string_view::npos)
      return false;
  }
  return true;
}

// The filter's text of `bytes` put in two lines cut at `cut`; nullopt when a key redefinition
// was found (its line gives way to a warning).
std::optional<std::string> filtered(std::string_view bytes, size_t cut) {
  tw::store::UploadFilter filter;
  std::string out;
  for (const std::string_view part : {bytes.substr(0, cut), bytes.substr(cut)}) {
    const tw::store::UploadFilter::Line line = filter.filter_line(part);
    if (line.bomb) return std::nullopt;
    tw::fuzz::check(harmless(line.text));
    out += line.text;
  }
  return out;
}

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
  // One PC for the whole run (building one costs more than an input).
  static const std::unique_ptr<tw::platform::Pc> the_pc = tw::fuzz::make_pc(drive());
  tw::platform::Pc& pc = *the_pc;

  tw::platform::DosFile file = pc.dos().open("C:\\UPLOAD.TXT", tw::platform::OpenMode::kInput);
  tw::store::UploadLineReader reader(file);
  // Every byte but the line ends comes out in order; the cuts only add their marks.
  std::string expected;
  for (const char c : bytes)
    if (c != '\r' && c != '\n') expected += c;
  size_t matched = 0;
  tw::store::UploadFilter filter;
  while (const std::optional<std::string> line = reader.next_line()) {
    tw::fuzz::check(line->size() <= 301 + 4 + 3);
    for (const char c : *line)
      if (matched < expected.size() && expected[matched] == c) ++matched;
    const tw::store::UploadFilter::Line out = filter.filter_line(*line);
    tw::fuzz::check(harmless(out.text));
    if (!out.bomb) {
      tw::store::UploadFilter again;
      const tw::store::UploadFilter::Line twice = again.filter_line(out.text);
      tw::fuzz::check(!twice.bomb && twice.text == out.text);
    }
  }
  tw::fuzz::check(matched == expected.size());

  // Cut anywhere, the bytes come out as they do whole.
  const std::optional<std::string> whole = filtered(bytes, bytes.size());
  for (size_t cut = 1; whole && cut < bytes.size(); cut += 1 + bytes.size() / 64) {
    const std::optional<std::string> cut_text = filtered(bytes, cut);
    tw::fuzz::check(cut_text && *cut_text == *whole);
  }
  return 0;
}
