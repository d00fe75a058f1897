#pragma once
// What the file section keeps for the rest of a call: the directory the caller last chose and
// the batch download list. Everything else it holds (the open directory list and file list,
// the current records) lives only while the caller is in the file section.

#include <cstdint>
#include <string>
#include <vector>

namespace tw::board {

// A file waiting in the batch download list.
struct BatchEntry {
  std::string path;       // the directory's trimmed location + the 12-character file name field
  int16_t seconds = 0;    // transfer time when added, at most 32767
  int16_t kbytes = 0;     // size \ 1024 + 1, at most 32767
  int16_t cost = 0;       // file points when added
  int16_t directory = 0;  // absolute directory number
  int16_t record = 0;     // record number in that directory's file list
  // The name shown for the entry: the last 12 characters of the path.
  [[nodiscard]] std::string name() const {
    return path.size() > 12 ? path.substr(path.size() - 12) : path;
  }
  bool operator==(const BatchEntry&) const = default;
};

struct FileSectionState {
  static constexpr size_t kBatchLimit = 20;
  int16_t chosen = 0;  // visible number the caller last chose; 0 (read as 1) at logon
  std::vector<BatchEntry> batch;
};

}  // namespace tw::board
