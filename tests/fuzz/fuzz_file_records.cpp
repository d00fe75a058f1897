// Directory and file records from any bytes, as a damaged DIRDATA.@SC or file list gives them:
// each decodes, encodes back to the same bytes, and never yields a path on disk that leaves the
// directory's location.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "board/file_records.h"
#include "xferbase/file_area.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tw::board;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (size >= DirRecord::kSize) {
    const std::string_view raw = bytes.substr(0, DirRecord::kSize);
    const DirRecord dir = DirRecord::decode(raw);
    if (dir.encode() != raw) std::abort();
  }
  if (size >= FileRecord::kSize) {
    const std::string_view raw = bytes.substr(size - FileRecord::kSize);
    const FileRecord file = FileRecord::decode(raw);
    if (file.encode() != raw) std::abort();
    const std::string name = tw::xferbase::disk_name(file);
    if (name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos) {
      std::abort();
    }
  }
  return 0;
}
