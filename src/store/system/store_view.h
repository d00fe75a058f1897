#pragma once
// StoreView: what the stores see of a board: its DOS files, its configuration, the paths of its
// files and its counters. A program outside a call builds one from what it read off the disk;
// during a call the Board hands out one on its own state (board/store_access.h).

#include "platform/dos/dos_files.h"
#include "store/system/board_config.h"
#include "store/system/file_name_table.h"
#include "store/system/system_counters.h"

namespace tw::store {

struct StoreView {
  platform::DosFileSystem& dos;
  const BoardConfig& config;
  const FileNameTable& files;
  SystemCounters& counters;  // changed by the stores that count (subs, doors, directories, ...)
};

}  // namespace tw::store
