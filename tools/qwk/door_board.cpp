#include "qwk/door_board.h"

#include <vector>

#include "platform/core/runtime_error.h"

namespace tw::qwk {

namespace {

std::vector<std::string> lines_of(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : bytes) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

int64_t number(const std::string& text) {
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > INT32_MAX) return INT32_MAX;
  }
  return value;
}

std::string read_whole(platform::DosFileSystem& dos, std::string_view path) {
  platform::DosFile file = dos.open(path, platform::OpenMode::kBinary);
  return file.read_at(0, static_cast<size_t>(file.length()));
}

}  // namespace

std::optional<DropFile> parse_door_sys(std::string_view bytes) {
  const std::vector<std::string> lines = lines_of(bytes);
  if (lines.size() < 26 || lines[0].rfind("COM", 0) != 0) return std::nullopt;
  DropFile drop;
  drop.com_port = static_cast<int16_t>(number(lines[0].substr(3)));
  drop.port_rate = static_cast<int32_t>(number(lines[1]));
  drop.seconds_left = static_cast<int32_t>(number(lines[17]));
  drop.ansi = lines[19] == "GR";
  const int64_t account = number(lines[25]);
  if (account < 1 || account > INT16_MAX) return std::nullopt;
  drop.account = static_cast<int16_t>(account);
  return drop;
}

DoorBoard::DoorBoard(const std::map<char, std::filesystem::path>& drives, std::string_view system,
                     int16_t caller)
    : system_directory(system), account(caller) {
  for (const auto& [letter, root] : drives)
    dos.map_drive(letter, root);
  if (system_directory.size() >= 2 && system_directory[1] == ':')
    dos.set_current_drive(system_directory[0]);
  config = store::parse_board_config(read_whole(dos, system_directory + "CONFIG.@SC"));
  files = store::file_name_table(config);
  files[store::FileNameTable::kCounters] = system_directory + "BBSDATA.@SC";
  counters = store::parse_system_counters(read_whole(dos, files[store::FileNameTable::kCounters]));
  if (account < 1 || account > counters.user_count) {
    throw platform::RuntimeError(platform::ErrorNumber::kBadRecordNumber,
                                 "the drop file names account " + std::to_string(account) +
                                     ", which the user file does not hold");
  }
  store::read_user(user_files(), account, user);
}

DoorBoard::~DoorBoard() {
  users.close();
  alpha.close();
  mail.close();
}

void DoorBoard::save_user() {
  store::write_user(user_files(), account, user);
}

}  // namespace tw::qwk
