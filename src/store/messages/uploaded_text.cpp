/*
 * Cuts an uploaded text into lines and runs them through a single upload filter. The reader pulls
 * bytes until a CR, the length limit or a late escape ends the line, and the loop collects
 * filtered lines until the reader gives nullopt. The filter lives as long as the loop because its
 * state runs on between lines.
 */
#include "store/messages/uploaded_text.h"

#include "platform/core/key_codes.h"
#include "platform/dos/dos_files.h"
#include "store/messages/upload_filter.h"

namespace tw::store {

namespace {

using platform::key::kEsc;
constexpr size_t kCutBeforeEscapeAfter = 256;
constexpr size_t kLongestLine = 301;

}  // namespace

UploadLineReader::UploadLineReader(platform::DosFile& file)
    : next_byte_([&file] { return file.read_byte(); }) {}

std::optional<std::string> UploadLineReader::next_line() {
  std::string line;
  if (cut_in_escape_) {
    line = std::string{kEsc, '[', 'u', kEsc};
    cut_in_escape_ = false;
  }
  bool read_any = false;
  while (true) {
    int byte = carried_;
    carried_ = -1;
    if (byte < 0) byte = next_byte_();
    if (byte < 0) break;
    read_any = true;
    const char c = static_cast<char>(byte);
    if (c == '\r') return line;
    if (c == '\n') continue;
    // The ESC is consumed here, so the flag has the next call put it back after ESC "[u". At 256
    // characters the line still goes on; at 257 it is cut.
    if (c == kEsc && line.size() > kCutBeforeEscapeAfter) {
      cut_in_escape_ = true;
      return line + std::string{kEsc, '[', 's'};
    }
    if (line.size() >= kLongestLine) {
      carried_ = byte;
      return line;
    }
    line += c;
  }
  if (!read_any) return std::nullopt;
  return line;
}

FilteredText filtered_upload_lines(UploadLineReader& reader) {
  FilteredText out;
  UploadFilter filter;
  while (const std::optional<std::string> line = reader.next_line()) {
    UploadFilter::Line filtered = filter.filter_line(*line);
    if (filtered.bomb) {
      ++out.bombs;
      filtered.text = kDefusedBombLine;
    }
    out.lines.push_back(std::move(filtered.text));
  }
  return out;
}

FilteredText filtered_upload_lines(std::string_view text) {
  size_t at = 0;
  UploadLineReader reader([text, &at]() -> int {
    // The cast keeps byte 0xFF at 255; as a signed char it would be -1 and end the text.
    return at < text.size() ? static_cast<unsigned char>(text[at++]) : -1;
  });
  return filtered_upload_lines(reader);
}

}  // namespace tw::store
