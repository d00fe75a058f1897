#pragma once
// FileNameTable: the eight path slots built once CONFIG.@SC has been read.

#include <array>
#include <string>

namespace tw::board {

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

}  // namespace tw::board
