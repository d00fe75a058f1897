#pragma once
// The directory utility's commands that change more than one record: adding files found on
// disk, deleting and inserting directories, and sorting file lists.

#include <cstdint>

#include "store/files/file_records.h"

namespace tw::xferbase {

struct FileArea;

// The utility's own current directory (absolute) and its record in memory.
struct Utility {
  FileArea& area;
  int16_t current = 1;
  store::DirRecord dir;
};

void add_files(Utility& u);
void delete_directory(Utility& u);
void insert_directory(Utility& u);
void sort_directories(Utility& u);

}  // namespace tw::xferbase
