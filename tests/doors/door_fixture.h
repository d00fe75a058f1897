#pragma once
// The doors on a whole test board: the sysop (account 1, level 99) and a caller (account 2,
// level 30), the door list as a test sets it, and a call that starts at the main menu, resumed
// from an UNLOAD.@SC as after a door, locally or on the scripted modem.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/unload_record.h"
#include "store/doors/door_record.h"
#include "support/board_fixture.h"

namespace tw::testing {

inline constexpr const char* kDoorData = "C:\\TWBBS\\DATA\\DOORDATA.@SC";
inline constexpr const char* kUnloadFile = "C:\\TWBBS\\BATCH\\UNLOAD.@SC";
inline constexpr const char* kGoBat = "C:\\TWBBS\\GO.BAT";
inline constexpr std::string_view kMainMenu = "Main Menu\xCD\xCD\xC4\xC4\xC4 [?]: ";

// A door open to level 10 that needs no ANSI and reads CHAIN.TXT.
inline store::DoorRecord door(std::string_view name, std::string_view batch) {
  store::DoorRecord d = store::new_door_record("C:\\TWBBS\\BATCH\\", "Aug 05, 1992 03:07 PM");
  d.name = name;
  d.batch_file = batch;
  d.security_level = 10;
  d.needs_ansi = 0;
  return d;
}

class DoorBoardTest : public ::testing::Test {
 protected:
  DoorBoardTest() {
    b.add_user(make_user("THE SYSOP", "SECRET", 99));
    b.add_user(make_user("JOHN SMITH", "PW", 30));
  }

  void set_doors(const std::vector<store::DoorRecord>& doors) {
    std::string bytes;
    for (const store::DoorRecord& d : doors)
      bytes += store::encode_record(d);
    b.test_pc().write_file(kDoorData, bytes);
    b.edit_counters(
        [&doors](store::SystemCounters& c) { c.door_count = static_cast<int16_t>(doors.size()); });
  }
  // The door records the counters count, as on disk.
  std::vector<store::DoorRecord> doors() {
    const std::string bytes =
        b.test_pc().file_exists(kDoorData) ? b.test_pc().read_file(kDoorData) : std::string();
    std::vector<store::DoorRecord> out;
    for (int k = 0; k < b.counters().door_count; ++k) {
      out.push_back(store::decode_record<store::DoorRecord>(
          std::string_view(bytes).substr(static_cast<size_t>(k) * 128, 128)));
    }
    return out;
  }
  void write_batch(const store::DoorRecord& d) {
    b.test_pc().write_file(d.batch_file.trimmed(),
                           "@echo off\r\ndoor\r\nC:\r\ncd \\TWBBS\r\nBBS.BAT\r\n");
  }

  // The next start resumes a call of `account` at the main menu: a local one, or a remote one at
  // 2400 bps on the modem.
  void resume(int account, bool remote) {
    remote_ = remote;
    ansi_ = b.user(account).ansi != 0;
    board::UnloadRecord r;
    r.account_number = static_cast<int16_t>(account);
    r.connect_speed = remote ? 2400 : 0;
    r.logon_time = 15 * 3600 + 5 * 60;
    r.logon_stamp = "Aug 05, 1992 03:05 PM";
    r.activity = "M," + std::string(1, board::ActivityLog::kEndMarker);
    b.test_pc().write_file(kUnloadFile, board::format_unload_record(r));
    if (remote) b.modem().already_connected();
  }
  // The board started on the reload road of that call, in a dialogue (the program once, or the
  // host loop).
  Dialogue& start(int account, bool remote, bool host_loop = false) {
    resume(account, remote);
    dialogue_ = std::make_unique<Dialogue>(b.test_pc(), host_loop ? b.host_loop() : b.program());
    if (remote) b.modem().attach(*dialogue_);
    return *dialogue_;
  }

  // What the caller types: on the modem during a remote call, at the keyboard during a local one.
  void keys(Dialogue& d, std::string_view text) {
    if (remote_) {
      b.modem().caller_types(text, &d);
    } else {
      d.type(text);
    }
  }
  // What the caller sees.
  bool expect(Dialogue& d, std::string_view text) {
    return remote_ ? d.expect_remote(text) : d.expect(text);
  }
  // The main menu's prompt, on the local screen (the caller's ANSI prompt is full of colours).
  bool at_main_menu(Dialogue& d) {
    return d.expect(ansi_ ? kMainMenu : std::string_view("<Main menu><?/Hlp>: "));
  }

  TestBoard b;
  bool remote_ = false;
  bool ansi_ = true;
  std::unique_ptr<Dialogue> dialogue_;
};

}  // namespace tw::testing
