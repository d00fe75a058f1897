#include "store/files/upload_landings.h"

#include <algorithm>
#include <set>
#include <string>

#include "platform/core/runtime_error.h"
#include "platform/dos/dos_path.h"
#include "store/files/file_records.h"
#include "store/kit/record_file.h"

namespace tw::store {

int remove_stale_upload_landings(const StoreView& store) {
  platform::DosFileSystem& dos = store.dos;
  // Upper case, so that one directory written two ways is swept once.
  std::set<std::string> directories;
  const auto add = [&directories](const std::string& directory) {
    if (directory.size() >= 2) directories.insert(platform::dos_name::upper(directory));
  };
  add(store.config.file_directory);
  const std::string list = store.config.data_directory + "DIRDATA.@SC";
  try {
    if (dos.file_size(list) > 0) {
      const RecordFile<DirRecord> table(dos, list);
      const int32_t count =
          std::min<int32_t>(std::max<int32_t>(store.counters.directory_count, 0), table.count());
      for (const DirRecord& dir : table.read_range(1, count))
        add(dir.location.trimmed());
    }
  } catch (const platform::RuntimeError&) {
    // A directory list that cannot be read is the file section's to repair; its locations wait.
  }
  int removed = 0;
  for (const std::string& directory : directories) {
    try {
      if (dos.try_resolve(directory)) removed += dos.remove_stale_upload_landings(directory);
    } catch (const platform::RuntimeError&) {
    }
  }
  return removed;
}

}  // namespace tw::store
