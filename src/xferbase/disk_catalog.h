#pragma once
// What lies on disk in the directories' locations, and the figures the file section works out
// from a file's size. A location is read once per operation (one directory search, not one per
// file), so a listing, a search or a duplicate check across thousands of files costs one pass
// over each location.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "store/files/file_records.h"

namespace tw::board {
struct Board;
}
namespace tw::platform {
class DosFileSystem;
}

namespace tw::xferbase {

class DiskCatalog {
 public:
  explicit DiskCatalog(platform::DosFileSystem& dos) : dos_(dos) {}
  // The size of the file the record names in the directory's location: 0 when it is missing
  // (or its name is unusable), at least 1 for a file that is there (an empty one included).
  [[nodiscard]] int32_t size_of(const store::DirRecord& dir, const store::FileRecord& file);
  [[nodiscard]] int32_t size_of(std::string_view location, std::string_view name);
  // Whether any file in the location has a name containing the text (lower case).
  [[nodiscard]] bool any_name_contains(std::string_view location, std::string_view text);
  // Reads the location again at its next use (after a file there was added or removed).
  void forget(std::string_view location);

 private:
  using Names = std::unordered_map<std::string, int32_t>;  // lower-case name -> size
  const Names& names_in(std::string_view location);
  platform::DosFileSystem& dos_;
  std::map<std::string, Names> locations_;  // by upper-case location
};

// size \ (connection speed \ 10), at most 32767; 0 in a local call. A connection speed below
// 10 counts as 10 characters a second rather than dividing by nothing.
[[nodiscard]] int16_t transfer_seconds(const board::Board& board, int64_t size);
// size \ 1024 + 1, at most 32767.
[[nodiscard]] int16_t size_kbytes(int64_t size);
// The size column of a listing, always 4 characters: "gone" for a missing file, "001k" to
// "999k", "1.0m" to "9.9m", "BIG!" from 10000 KB.
[[nodiscard]] std::string size_text(int32_t size);

}  // namespace tw::xferbase
