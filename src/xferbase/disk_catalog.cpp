/*
 * Answers questions about files on disk from a remembered listing of each location, and turns a
 * size into transfer time, kilobytes and a short text. Lookups go through names_in, which searches
 * a location the first time it is asked for and keeps the result until forget drops it. Whoever
 * adds, renames or removes a file must call forget before trusting a later answer.
 */
#include "xferbase/disk_catalog.h"

#include <algorithm>

#include "board/board.h"
#include "platform/dos/dos_files.h"
#include "store/kit/text_case.h"
#include "store/kit/time_helpers.h"
#include "xferbase/open_area.h"

namespace tw::xferbase {

namespace {}  // namespace

// The returned reference points into locations_, so it holds until forget erases that location.
// The "*.*" is appended directly, so the location must already end in its separator.
const DiskCatalog::Names& DiskCatalog::names_in(std::string_view location) {
  const std::string key = store::ucase(location);
  auto it = locations_.find(key);
  if (it != locations_.end()) return it->second;
  Names names;
  for (platform::FoundFile found = dos_.find_file(std::string(location) + "*.*", 1);
       !found.name.empty(); found = dos_.find_file("", 0)) {
    names.emplace(found.name, found.size);
  }
  return locations_.emplace(key, std::move(names)).first->second;
}

int32_t DiskCatalog::size_of(std::string_view location, std::string_view name) {
  if (name.empty()) return 0;
  const Names& names = names_in(location);
  // Names come back from the directory search in lower case, with a dot added to a name that
  // has none.
  std::string key = store::lcase(name);
  // "README" is looked up as "readme.", the form in which the search reports it.
  if (key.find('.') == std::string::npos) key += '.';
  const auto it = names.find(key);
  return it == names.end() ? 0 : it->second;
}

int32_t DiskCatalog::size_of(const store::DirRecord& dir, const store::FileRecord& file) {
  return size_of(dir.location.trimmed(), store::disk_name(file));
}

bool DiskCatalog::any_name_contains(std::string_view location, std::string_view text) {
  for (const auto& [name, size] : names_in(location)) {
    if (name.find(text) != std::string::npos) return true;
  }
  return false;
}

void DiskCatalog::forget(std::string_view location) {
  locations_.erase(store::ucase(location));
}

int16_t transfer_seconds(const board::Board& board, int64_t size) {
  if (!board.call.remote()) return 0;
  // At speed 2400 the rate is 240 a second, so 120000 bytes take 500 seconds.
  const int64_t per_second = std::max<int64_t>(*board.call.remote_speed / 10, 1);
  return static_cast<int16_t>(std::clamp<int64_t>(size / per_second, 0, 32767));
}

int16_t size_kbytes(int64_t size) {
  return static_cast<int16_t>(std::clamp<int64_t>(size / 1024 + 1, 0, 32767));
}

std::string size_text(int32_t size) {
  if (size <= 0) return "gone";
  const int32_t k = size / 1024 + 1;
  if (k > 999) {
    if (k >= 10000) return "BIG!";
    // 1500000 bytes give k = 1465, and its first two digits make "1.4m": cut off, not rounded.
    const std::string digits = std::to_string(k);
    return std::string(1, digits[0]) + "." + digits[1] + "m";
  }
  return store::ZeroPad(k, 3) + "k";
}

}  // namespace tw::xferbase
