#include "host/board_init.h"

#include <fstream>
#include <system_error>
#include <vector>

#include "board/new_board.h"
#include "board/response_source.h"
#include "host/board_content.h"
#include "host/host_settings.h"
#include "platform/core/clock.h"
#include "xferbase/new_file_section.h"

namespace tw::host {
namespace fs = std::filesystem;
namespace {

// A directory of the configuration ("C:\TWBBS\DATA\") as a path below drive C: ("TWBBS/DATA").
fs::path below_drive_c(const std::string& dos_directory) {
  std::string rest = dos_directory;
  if (rest.rfind("C:", 0) == 0) rest.erase(0, 2);
  fs::path path;
  std::string part;
  for (const char c : rest + "\\") {
    if (c == '\\') {
      if (!part.empty()) path /= part;
      part.clear();
    } else {
      part += c;
    }
  }
  return path;
}

bool write_new_file(const fs::path& path, std::string_view bytes, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

// A copy of one of the board's programs, executable by all.
std::optional<std::string> install_program(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::copy_file(from, to, ec);
  if (!ec) {
    fs::permissions(to,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    ec);
  }
  if (ec) return "cannot install " + to.string() + ": " + ec.message();
  return std::nullopt;
}

}  // namespace

std::string default_config_text() {
  return board::format_board_config(board::new_board_config());
}

std::string default_counters_text() {
  return board::format_system_counters(board::new_board_counters());
}

std::optional<fs::path> tool_beside_this_program(std::string_view name) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  const fs::path tool = self.parent_path() / std::string(name);
  if (!fs::is_regular_file(tool, ec)) return std::nullopt;
  return tool;
}

std::optional<std::string> init_board(const fs::path& dir) {
  const std::optional<fs::path> xfer = tool_beside_this_program("xfer");
  if (!xfer) {
    return "the transfer helper xfer is missing: it must lie beside the tarnwick program (build "
           "it with: cmake --build <build directory> --target xfer)";
  }
  return init_board(dir, tool_beside_this_program("resp"), xfer);
}

std::optional<std::string> init_board(const fs::path& dir, const std::optional<fs::path>& resp,
                                      const std::optional<fs::path>& xfer) {
  std::error_code ec;
  if (fs::exists(dir / "TWBBS" / "CONFIG.@SC", ec) || fs::exists(dir / kHostSettingsFile, ec)) {
    return dir.string() + " already holds a board; init never overwrites one";
  }
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
    return dir.string() + " exists and is not a directory";
  }
  if (!resp || !fs::is_regular_file(*resp, ec)) {
    return "the response builder resp is missing: it must lie beside the tarnwick program (build "
           "both with: cmake --build <build directory> --target tarnwick resp)";
  }

  const board::BoardConfig config = board::new_board_config();
  const fs::path twbbs = dir / "TWBBS";
  const fs::path response_file = dir / below_drive_c(config.data_directory) / "RESPONSE.@SC";
  const fs::path installed = twbbs / "RESP.EXE";
  const fs::path files = dir / below_drive_c(config.file_directory);
  const fs::path directory_list = dir / below_drive_c(config.data_directory) / "DIRDATA.@SC";
  const fs::path installed_xfer = twbbs / "XFER.EXE";
  // Every file init writes, looked at before any is written: a file of the sysop's in one of
  // those places stops init with nothing changed.
  std::vector<fs::path> targets = {twbbs / "CONFIG.@SC",
                                   twbbs / "BBSDATA.@SC",
                                   dir / kHostSettingsFile,
                                   response_file,
                                   installed,
                                   directory_list,
                                   files / "DIR.1",
                                   files / "DIR.2"};
  if (xfer) targets.push_back(installed_xfer);
  for (const BoardFile& file : board_content())
    targets.push_back(twbbs / fs::path(file.path));
  for (const fs::path& target : targets) {
    if (fs::exists(fs::symlink_status(target, ec))) {
      return target.string() + " exists already; init never overwrites a file";
    }
  }
  for (const std::string* directory :
       {&config.data_directory, &config.text_directory, &config.mail_directory,
        &config.batch_directory, &config.file_directory, &config.message_directory}) {
    const fs::path path = dir / below_drive_c(*directory);
    fs::create_directories(path, ec);
    if (ec) return "cannot make " + path.string() + ": " + ec.message();
  }

  std::string error;
  if (!write_new_file(twbbs / "CONFIG.@SC", default_config_text(), error) ||
      !write_new_file(twbbs / "BBSDATA.@SC", default_counters_text(), error) ||
      !write_new_file(dir / kHostSettingsFile, default_host_settings_text(), error)) {
    return error;
  }

  // The file section: its two directories, the sysop's own place, and the welcome file's record
  // (the file itself is part of the board's content).
  const xferbase::NewFileSection section =
      xferbase::new_file_section(config, platform::SystemClock());
  fs::create_directories(files / "SYSOP", ec);
  if (ec) return "cannot make " + (files / "SYSOP").string() + ": " + ec.message();
  if (!write_new_file(directory_list, section.directory_list, error) ||
      !write_new_file(files / "DIR.1", section.sysop_list, error) ||
      !write_new_file(files / "DIR.2", section.first_list, error)) {
    return error;
  }

  for (const BoardFile& file : board_content()) {
    const fs::path path = twbbs / fs::path(file.path);
    fs::create_directories(path.parent_path(), ec);
    if (ec) return "cannot make " + path.parent_path().string() + ": " + ec.message();
    if (!write_new_file(path, file.bytes, error)) return error;
    if (file.path == "RESPONSE.TXT") {
      const board::ResponseSource source = board::parse_response_source(file.bytes);
      if (!source.errors.empty()) return "the built-in RESPONSE.TXT: " + source.errors.front();
      if (!write_new_file(response_file, board::build_response_file(source.texts), error)) {
        return error;
      }
    }
  }

  if (auto failed = install_program(*resp, installed)) return failed;
  if (xfer) {
    if (auto failed = install_program(*xfer, installed_xfer)) return failed;
  }
  return std::nullopt;
}

}  // namespace tw::host
