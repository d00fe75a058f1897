#pragma once
// BoardConfig: the board's configuration as CONFIG.@SC gives it, item by item.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw::store {

// The batch files of the protocols every board has (XMODEM, XMODEM-CRC, YMODEM and ZMODEM, for
// downloads, batch downloads and uploads), in the batch directory; CONFIG.@SC lists only the
// protocols added to them.
inline constexpr std::string_view kBuiltInProtocolBatchFiles[] = {
    "XMODEMD.BAT", "YMODEMD.BAT", "ZMODEMD.BAT", "YBAT.BAT",   "ZBAT.BAT",
    "XMODEMU.BAT", "CRCU.BAT",    "YMODEMU.BAT", "ZMODEMU.BAT"};

struct ExternalProtocol {
  std::string menu_name;
  std::string upload_batch;    // relative to the batch directory
  std::string download_batch;  // relative to the batch directory
  bool operator==(const ExternalProtocol&) const = default;
};

struct ArchiveViewer {
  std::string extension;  // ".ZIP"
  std::string command;    // "unzip -l"
  bool operator==(const ArchiveViewer&) const = default;
};

struct BoardConfig {
  std::string board_name;
  int16_t com_port = 1;
  int32_t port_speed = 0;  // 0: no modem installed
  int16_t escape_hang_up = 0;
  std::string modem_init;
  std::string data_directory;
  std::string text_directory;
  std::string mail_directory;
  std::string batch_directory;  // cleared once the file name table is built
  std::string file_directory;
  std::string message_directory;
  std::string begin_of_day_command;
  std::string option_letters;
  std::array<int16_t, 10> time_limits{};  // minutes per day, index = security level \ 10
  int16_t new_user_level = 10;
  int16_t minimum_speed = 300;
  std::vector<ExternalProtocol> protocols;  // protocol k is protocols[k - 1]
  std::vector<ArchiveViewer> archivers;     // viewer k is archivers[k - 1]

  [[nodiscard]] bool has_option(char letter) const {
    return option_letters.find(letter) != std::string::npos;
  }
  bool operator==(const BoardConfig&) const = default;
};

// Reads the items of CONFIG.@SC in their order. Throws platform::RuntimeError for a file that
// ends early or holds text where a number belongs.
[[nodiscard]] BoardConfig parse_board_config(std::string_view file_bytes);
// Writes CONFIG.@SC as the configuration tool lays it out (one table row a line).
[[nodiscard]] std::string format_board_config(const BoardConfig& config);

}  // namespace tw::store
