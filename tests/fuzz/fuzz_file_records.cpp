// Directory and file records from any bytes, as a damaged DIRDATA.@SC or file list gives them:
// each decodes, encodes back to the same bytes, and never yields a path on disk that leaves the
// directory's location.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "store/files/file_records.h"
#include "xferbase/open_area.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tw::store;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (size >= kRecordSize<DirRecord>) {
    const std::string_view raw = bytes.substr(0, kRecordSize<DirRecord>);
    const DirRecord dir = decode_record<DirRecord>(raw);
    if (encode_record(dir) != raw) std::abort();
  }
  if (size >= kRecordSize<FileRecord>) {
    const std::string_view raw = bytes.substr(size - kRecordSize<FileRecord>);
    const FileRecord file = decode_record<FileRecord>(raw);
    if (encode_record(file) != raw) std::abort();
    const std::string name = tw::store::disk_name(file);
    if (name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos) {
      std::abort();
    }
  }
  return 0;
}
