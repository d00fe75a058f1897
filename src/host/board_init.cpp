#include "host/board_init.h"

#include <fstream>
#include <system_error>
#include <vector>

#include "host/host_settings.h"

namespace tw::host {
namespace fs = std::filesystem;
namespace {

constexpr const char* kCrLf = "\r\n";

// The board's directories below drive C:, as CONFIG.@SC names them.
const std::vector<std::string>& board_directories() {
  static const std::vector<std::string> dirs = {"TWBBS",      "TWBBS/DATA",  "TWBBS/TEXT",
                                                "TWBBS/MAIL", "TWBBS/BATCH", "TWBBS/FILES",
                                                "TWBBS/MSGS"};
  return dirs;
}

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

bool write_new_file(const fs::path& path, const std::string& bytes, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace

std::string default_config_text() {
  std::string text;
  const auto line = [&text](const std::string& items) { text += items + kCrLf; };
  line(quoted("Tarnwick BBS"));        // board name
  line("1");                           // COM port
  line("38400");                       // port speed
  line("0");                           // escape hang-up: drop DTR instead
  line(quoted("ATE0V1S0=0"));          // modem init string, sent after a plain "AT"
  line(quoted("C:\\TWBBS\\DATA\\"));   // data directory
  line(quoted("C:\\TWBBS\\TEXT\\"));   // text directory
  line(quoted("C:\\TWBBS\\MAIL\\"));   // mail directory
  line(quoted("C:\\TWBBS\\BATCH\\"));  // batch directory
  line(quoted("C:\\TWBBS\\FILES\\") + "," + quoted("C:\\TWBBS\\MSGS\\") + "," + quoted(""));
  line(quoted(""));  // option letters
  // Minutes per day for security levels 0-9, 10-19, ... 90-99.
  for (const int minutes : {15, 30, 45, 60, 60, 75, 90, 120, 180, 240}) {
    line(std::to_string(minutes));
  }
  for (int reserved = 0; reserved < 10; ++reserved)
    line("0");
  line("10");   // new-user level
  line("300");  // minimum speed
  line("0");    // protocol count
  line("0");    // reserved
  line("4");    // archive viewers
  line(quoted(".ZIP") + "," + quoted("unzip -l"));
  line(quoted(".ARJ") + "," + quoted("arj l"));
  line(quoted(".LZH") + "," + quoted("lha l"));
  line(quoted(".7Z") + "," + quoted("7z l"));
  return text;
}

std::string default_counters_text() {
  std::string text;
  // caller number, user count, caller-log count, bulletin marker, message and file serials
  text += "0,0,0,0,0,0";
  text += kCrLf;
  // directories, sub-boards, their id counters, doors
  text += "0,0,0,0,0";
  text += kCrLf;
  // new-user file points, uploader credit factor, upload time credit factor, points shown,
  // reserved
  text += "10,.5,1,1,0";
  text += kCrLf;
  // last caller, caller before, last call stamp, reserved, new-user password, sysop password
  text += quoted("") + "," + quoted("") + "," + quoted("") + "," + quoted("") + "," +
          quoted("*-*") + "," + quoted("*-*");
  text += kCrLf;
  return text;
}

std::optional<std::string> init_board(const fs::path& dir) {
  std::error_code ec;
  if (fs::exists(dir / "TWBBS" / "CONFIG.@SC", ec) || fs::exists(dir / kHostSettingsFile, ec)) {
    return dir.string() + " already holds a board; init never overwrites one";
  }
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
    return dir.string() + " exists and is not a directory";
  }
  for (const std::string& sub : board_directories()) {
    fs::create_directories(dir / sub, ec);
    if (ec) return "cannot make " + (dir / sub).string() + ": " + ec.message();
  }
  std::string error;
  if (!write_new_file(dir / "TWBBS" / "CONFIG.@SC", default_config_text(), error) ||
      !write_new_file(dir / "TWBBS" / "BBSDATA.@SC", default_counters_text(), error) ||
      !write_new_file(dir / kHostSettingsFile, default_host_settings_text(), error)) {
    return error;
  }
  return std::nullopt;
}

}  // namespace tw::host
