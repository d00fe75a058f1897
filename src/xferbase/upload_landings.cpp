#include "xferbase/upload_landings.h"

#include <algorithm>
#include <set>
#include <string>

#include "board/board.h"
#include "platform/dos/dos_path.h"
#include "platform/pc/pc.h"
#include "store/files/file_records.h"
#include "store/kit/record_file.h"

namespace tw::xferbase {

void remove_stale_upload_landings(board::Board& board) {
  platform::DosFileSystem& dos = board.pc.dos();
  // Upper case, so that one directory written two ways is swept once.
  std::set<std::string> directories;
  const auto add = [&directories](const std::string& directory) {
    if (directory.size() >= 2) directories.insert(platform::dos_name::upper(directory));
  };
  add(board.config.file_directory);
  const std::string list = board.config.data_directory + "DIRDATA.@SC";
  try {
    if (dos.file_size(list) > 0) {
      const store::RecordFile<store::DirRecord> table(dos, list);
      const int32_t count =
          std::min<int32_t>(std::max<int32_t>(board.counters.directory_count, 0), table.count());
      for (const store::DirRecord& dir : table.read_range(1, count))
        add(dir.location.trimmed());
    }
  } catch (const platform::RuntimeError&) {
    // A directory list that cannot be read is the file section's to repair; its locations wait.
  }
  for (const std::string& directory : directories) {
    try {
      if (dos.try_resolve(directory)) (void)dos.remove_stale_upload_landings(directory);
    } catch (const platform::RuntimeError&) {
    }
  }
}

}  // namespace tw::xferbase
