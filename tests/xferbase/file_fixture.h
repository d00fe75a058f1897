#pragma once
// A board with a file section on the simulated PC: the new board's configuration (the file
// directory C:\TWBBS\FILES\, the data directory C:\TWBBS\DATA\), directories made to order, files
// on disk and in the lists, and the transfer helper played by the scripted launcher.

#include <string>
#include <vector>

#include "board/store_access.h"
#include "store/files/file_records.h"
#include "store/new_board.h"
#include "store/system/system_counters.h"
#include "store/users/user_file.h"
#include "terminal/terminal_fixture.h"
#include "xferbase/open_area.h"

namespace tw::xferbase {

class FileSectionTest : public terminal::TerminalTest {
 protected:
  static constexpr const char* kFiles = "C:\\TWBBS\\FILES\\";

  FileSectionTest() {
    board.config = store::new_board_config();
    board.counters = store::new_board_counters();
    board.counters.directory_count = 0;
    board.counters.directory_id_counter = 0;
    board.counters.file_serial = 0;
    board.files[store::FileNameTable::kCounters] = "\\TWBBS\\BBSDATA.@SC";
    board.files[store::FileNameTable::kBatch] = "C:\\TWBBS\\BATCH\\";
    board.files[store::FileNameTable::kTempMessage] = "C:\\TWBBS\\BATCH\\TEMPMSG.TXT";
    test_pc.write_file("C:\\TWBBS\\DATA\\README", "");
    test_pc.write_file("C:\\TWBBS\\BATCH\\README", "");
    test_pc.write_file("C:\\TWBBS\\FILES\\README", "");
    test_pc.write_file("C:\\TWBBS\\XFER.EXE", "stand-in");
    for (const char* name : {"ZMODEMD.BAT", "ZMODEMU.BAT", "ZBAT.BAT"}) {
      const std::string what = std::string(name) == "ZBAT.BAT"      ? "batch zmodem"
                               : std::string(name) == "ZMODEMU.BAT" ? "receive zmodem"
                                                                    : "send zmodem";
      test_pc.write_file(std::string("C:\\TWBBS\\BATCH\\") + name,
                         "@echo off\r\nC:\\TWBBS\\XFER.EXE " + what + " %4\r\n");
    }
    board.user.security_level = 20;
    board.user.file_points = 100;
    board.user.page_length = 0;
    board.call.account_number = 2;
    board.call.user_name = "Jane Caller";
    add_account(1, "THE SYSOP");
    add_account(2, "JANE CALLER");
    // The caller types the script's next key each time the board waits for one, so no key is
    // taken by a listing's pause check on the way.
    test_pc.set_idle_handler([this](int timeout_ms) {
      if (!script_.empty()) {
        pc->keyboard().type(script_.substr(0, 1));
        script_.erase(0, 1);
      } else if (timeout_ms >= 0) {
        clock().advance_ms(timeout_ms);
      } else {
        throw std::logic_error("the board waits for a key the script does not have");
      }
    });
  }

  void keys(std::string script) { script_ = std::move(script); }

  // Directories 1..n: the sysop directory and n-1 public ones, all in the file directory.
  void make_directories(int16_t n) {
    board.counters.directory_count = n;
    area.directories.close();
    std::string bytes;
    for (int16_t i = 1; i <= n; ++i) {
      store::DirRecord dir = store::default_directory(board.config, i, i);
      if (i == 1) dir.location = kFiles;  // one place for every test file
      bytes += store::encode_record(dir);
    }
    board.counters.directory_id_counter = n;
    test_pc.write_file("C:\\TWBBS\\DATA\\DIRDATA.@SC", bytes);
    store::load_directories(area);
  }

  // A file in directory `dir`'s list (and, with a size, on disk in its location).
  store::FileRecord add_file(int16_t dir, const std::string& name, int size = 1000,
                             const std::string& uploader = "The Sysop  (#1)") {
    open_file_list(area, dir);
    store::FileRecord file;
    file.file_name = name;
    file.description = "About " + name;
    file.long_description = "*-*";
    file.uploader = uploader;
    file.serial = ++board.counters.file_serial;
    store::write_file_record(area, static_cast<int16_t>(area.dir.file_count + 1), file);
    ++area.dir.file_count;
    area.dir.newest_serial = file.serial;
    store::save_directory(area);
    if (size > 0) test_pc.write_file(area.dir.location.trimmed() + name, std::string(size, 'x'));
    return file;
  }

  std::vector<std::string> names_in(int16_t dir) {
    open_file_list(area, dir);
    std::vector<std::string> names;
    for (int16_t k = 1; k <= area.dir.file_count; ++k)
      names.push_back(store::read_file_record(area, k).file_name.trimmed());
    return names;
  }

  // Account n with this name in USERS.@SC (the file opened on first use).
  void add_account(int16_t n, const std::string& name) {
    if (!board.open.users.is_open()) {
      board.open.users =
          store::RecordFile<store::UserRecord>(pc->dos(), "C:\\TWBBS\\DATA\\USERS.@SC");
    }
    store::UserRecord user;
    user.name = name;
    user.security_level = 20;
    board::write_user(board, n, user);
    board.counters.user_count = std::max<int16_t>(board.counters.user_count, n);
  }

  FileArea area{board};
  std::string script_;
};

}  // namespace tw::xferbase
