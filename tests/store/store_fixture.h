#pragma once
// A board on a simulated PC with its data directory on drive C: and the shared record files open,
// for the tests of the user file, the index and the response texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board/store_access.h"
#include "serial/port_driver.h"
#include "store/users/user_file.h"
#include "support/test_pc.h"

namespace tw::store {

class StoreTest : public ::testing::Test {
 protected:
  static constexpr const char* kUsers = "C:\\TWBBS\\DATA\\USERS.@SC";
  static constexpr const char* kAlpha = "C:\\TWBBS\\DATA\\ALPHAUSR.@SC";
  static constexpr const char* kResponse = "C:\\TWBBS\\DATA\\RESPONSE.@SC";

  StoreTest() {
    std::filesystem::create_directories(pc.drive_c() / "TWBBS" / "DATA");
    board.files[FileNameTable::kUsers] = kUsers;
    board.files[FileNameTable::kAlphaIndex] = kAlpha;
    reopen();
  }

  // Opens the shared files again, as the start-up does, after a test wrote them directly.
  void reopen() {
    board.open.close_all();
    board.open.users = RecordFile<UserRecord>(pc.dos(), kUsers);
    board.open.alpha = RecordFile<IndexEntry>(pc.dos(), kAlpha);
  }

  // A user file holding these names as accounts 1, 2, ..., and the user count to match.
  void make_users(const std::vector<std::string>& names) {
    std::string bytes;
    for (const std::string& name : names) {
      UserRecord record;
      record.name = name;
      bytes += encode_record(record);
    }
    pc.write_file(kUsers, bytes);
    board.counters.user_count = static_cast<int16_t>(names.size());
    reopen();
  }

  // An index file of these (name, number) records, 33 * N - 1 bytes.
  void make_index(const std::vector<IndexEntry>& entries) {
    pc.write_file(kAlpha, encode_records(entries));
    reopen();
  }

  [[nodiscard]] std::vector<IndexEntry> index() {
    return decode_records<IndexEntry>(pc.read_file(kAlpha));
  }

  testing::TestPc pc;
  serial::PortDriver port{pc.pc()};
  board::Board board{pc.pc(), port};
};

}  // namespace tw::store
