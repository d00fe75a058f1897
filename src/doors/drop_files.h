#pragma once
// The drop files a door reads to learn who the caller is and how the line is set up: CHAIN.TXT,
// DORINFO1.DEF and DOOR.SYS, one item a line, each line ended by CR LF. The texts are built from
// DropFileFacts, which gathers what they say from the board, so each layout is a plain function.

#include <cstdint>
#include <string>
#include <string_view>

#include "store/doors/door_record.h"

namespace tw::board {
struct Board;
}

namespace tw::doors {

struct DropFileFacts {
  int16_t account_number = 0;
  std::string user_name;   // as stored: upper case, trailing blanks removed
  std::string first_name;  // as stored, trailing blanks removed
  std::string password;    // trailing blanks removed
  std::string phone;       // the 12 characters as stored
  std::string last_call;   // trailing blanks removed
  int16_t security_level = 0;
  int16_t calls = 0;
  int16_t ansi = 0;
  int16_t expert = 0;
  int16_t page_length = 0;
  int32_t upload_kbytes = 0;
  int16_t uploads = 0;
  int32_t download_kbytes = 0;
  int16_t downloads = 0;
  bool remote = false;
  int32_t seconds_left = 0;
  int32_t logon_time = 0;  // seconds since midnight
  int32_t seconds_on = 0;
  int32_t port_rate = 0;   // the rate the UART is set to
  int32_t port_speed = 0;  // the configured port speed
  int16_t com_port = 0;
  std::string board_name;
  std::string sysop_name;  // account 1's name as stored, trailing blanks removed
  std::string text_directory;
  std::string data_directory;
};

// Callers with no time limit are told the most time the board reports,
// instead of what is left of a daily allowance they are not held to.
inline constexpr int32_t kUnlimitedSeconds = 31999;

// The seconds a door is told the caller has left.
[[nodiscard]] int32_t door_seconds_left(board::Board& board);
// What the drop files say about the current call, with the seconds left given.
[[nodiscard]] DropFileFacts gather_drop_file_facts(board::Board& board, int32_t seconds_left);

[[nodiscard]] std::string chain_txt(const DropFileFacts& facts);
[[nodiscard]] std::string dorinfo1_def(const DropFileFacts& facts);
[[nodiscard]] std::string door_sys(const DropFileFacts& facts);

// The file name in the system directory and the text for a type; "" for kNone.
[[nodiscard]] std::string_view drop_file_name(store::DropFileType type);
[[nodiscard]] std::string drop_file_text(store::DropFileType type, const DropFileFacts& facts);

}  // namespace tw::doors
