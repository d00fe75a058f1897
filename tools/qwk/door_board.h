#pragma once
// The door's one state object: the board's files as the stores see them, opened from the disk
// while the board is away (it left for the door, so the door is the one writer), and the caller
// the drop file names, read from the user file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/dos/dos_files.h"
#include "store/kit/record_file.h"
#include "store/mail/mail_file.h"
#include "store/system/board_config.h"
#include "store/system/file_name_table.h"
#include "store/system/store_view.h"
#include "store/system/system_counters.h"
#include "store/users/index_record.h"
#include "store/users/user_file.h"
#include "store/users/user_record.h"

namespace tw::qwk {

// What the drop file (DOOR.SYS) tells the door.
struct DropFile {
  int16_t com_port = 0;  // 0 on a local call
  int32_t port_rate = 0;
  int16_t account = 0;
  int32_t seconds_left = 0;
  bool ansi = false;
};

// DOOR.SYS as the board writes it; nullopt when it is not one.
[[nodiscard]] std::optional<DropFile> parse_door_sys(std::string_view bytes);

class DoorBoard {
 public:
  // The board whose system directory is `system_directory` ("C:\TWBBS\") on the given drives.
  // Throws platform::RuntimeError when a file cannot be read.
  DoorBoard(const std::map<char, std::filesystem::path>& drives, std::string_view system_directory,
            int16_t account);
  DoorBoard(const DoorBoard&) = delete;
  DoorBoard& operator=(const DoorBoard&) = delete;
  ~DoorBoard();

  [[nodiscard]] store::StoreView store() { return {dos, config, files, counters}; }
  [[nodiscard]] store::UserFiles user_files() {
    return {dos, files, users, alpha, counters.user_count};
  }
  [[nodiscard]] store::MailFiles mail_files() { return {user_files(), mail, account, user}; }
  // Writes the caller's record back (the read mark, the counts of posts and letters).
  void save_user();

  platform::DosFileSystem dos;
  std::string system_directory;
  store::BoardConfig config;
  store::FileNameTable files;
  store::SystemCounters counters;
  store::RecordFile<store::UserRecord> users;
  store::RecordFile<store::IndexEntry> alpha;
  platform::DosFile mail;
  int16_t account = 0;
  store::UserRecord user;
};

}  // namespace tw::qwk
