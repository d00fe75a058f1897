#pragma once
// FileNameTable: the eight path slots built once CONFIG.@SC has been read.

#include <array>
#include <string>

#include "store/system/board_config.h"

namespace tw::store {

struct FileNameTable {
  enum Slot : int {
    kUsers = 1,        // data directory + USERS.@SC
    kTempMessage = 2,  // batch directory + TEMPMSG.TXT
    kBatch = 3,        // batch directory
    kData = 4,         // data directory (CONFIG.@SC while the configuration is read)
    kCounters = 5,     // \TWBBS\BBSDATA.@SC on the current drive
    kCallLog = 6,      // data directory + CALLLOG.@SC
    kAlphaIndex = 7,   // data directory + ALPHAUSR.@SC
    kMail = 8,         // mail directory + MAIL.@SC
  };
  std::array<std::string, 9> slots;  // 1-based; slots[0] unused

  [[nodiscard]] const std::string& operator[](int slot) const {
    return slots[static_cast<size_t>(slot)];
  }
  [[nodiscard]] std::string& operator[](int slot) { return slots[static_cast<size_t>(slot)]; }
};

// The slots a configuration names: the user file, its index, the caller log and the data
// directory, the batch directory and its TEMPMSG.TXT, and MAIL.@SC. The counters' slot (5) is
// not the configuration's: it stays empty here.
[[nodiscard]] inline FileNameTable file_name_table(const BoardConfig& c) {
  FileNameTable f;
  f[FileNameTable::kUsers] = c.data_directory + "USERS.@SC";
  f[FileNameTable::kTempMessage] = c.batch_directory + "TEMPMSG.TXT";
  f[FileNameTable::kBatch] = c.batch_directory;
  f[FileNameTable::kData] = c.data_directory;
  f[FileNameTable::kCallLog] = c.data_directory + "CALLLOG.@SC";
  f[FileNameTable::kAlphaIndex] = c.data_directory + "ALPHAUSR.@SC";
  f[FileNameTable::kMail] = c.mail_directory + "MAIL.@SC";
  return f;
}

}  // namespace tw::store
