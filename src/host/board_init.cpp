/*
 * Lays down a new board in two phases. init_board first finds the programs to install and builds
 * the files' contents in memory, as pairs of path and bytes, then refuses if a target is already
 * there. Only after that does it touch the disk: the board directory, the directories below it,
 * the files, and the programs last. The first failure ends the run and comes back as a message,
 * with nullopt meaning success. The configuration's DOS directories pass through below_drive_c, so
 * that they land under the given directory.
 */
#include "host/board_init.h"

#include <fstream>
#include <system_error>
#include <variant>
#include <vector>

#include "host/board_content.h"
#include "host/host_settings.h"
#include "platform/core/clock.h"
#include "store/doors/door_record.h"
#include "store/echomail/network_settings.h"
#include "store/kit/record_layout.h"
#include "store/kit/time_helpers.h"
#include "store/messages/sub_record.h"
#include "store/new_board.h"
#include "store/system/response_source.h"
#include "sysop/bbs_list.h"
#include "xferbase/new_file_section.h"

namespace tw::host {
namespace fs = std::filesystem;
namespace {

// A directory of the configuration ("C:\TWBBS\DATA\") as a path below drive C: ("TWBBS/DATA").
fs::path below_drive_c(const std::string& dos_directory) {
  // Cuts the text at its backslashes and joins the pieces. The result is relative, which callers
  // rely on: joining an absolute path to dir would replace dir instead of extending it.
  std::string rest = dos_directory;
  if (rest.rfind("C:", 0) == 0) rest.erase(0, 2);
  fs::path path;
  std::string part;
  // The added backslash closes the last part, so "C:\TWBBS\DATA" without a trailing one still
  // yields TWBBS/DATA.
  for (const char c : rest + "\\") {
    if (c == '\\') {
      // The leading backslash and a doubled one give empty parts; appending one after DATA would
      // leave a trailing slash on the path.
      if (!part.empty()) path /= part;
      part.clear();
    } else {
      part += c;
    }
  }
  return path;
}

// Truncates whatever is at the path, so the caller must have made sure that nothing is there. The
// parent directory has to exist already.
bool write_new_file(const fs::path& path, std::string_view bytes, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer before the test, so a disk that fills up on the last bytes is
  // reported too. A failed open leaves the stream failed as well, and the same test catches it.
  out.close();
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace

std::string default_config_text() {
  return store::format_board_config(store::new_board_config());
}

std::string default_counters_text() {
  return store::format_system_counters(store::new_board_counters());
}

// The link /proc/self/exe names the running binary itself, so neither the working directory nor
// the search path matters. If it cannot be read, all the programs stay nullopt and init_board
// reports the first one as missing.
BoardPrograms programs_beside_this_program() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const auto beside = [&self](const char* name) -> std::optional<fs::path> {
    std::error_code exists_ec;
    const fs::path program = self.parent_path() / name;
    if (!fs::is_regular_file(program, exists_ec)) return std::nullopt;
    return program;
  };
  // The order must follow the fields of BoardPrograms: they share one type, so a swapped pair
  // would compile and install the wrong program.
  return {beside("resp"), beside("numhunt"), beside("dosdoor"), beside("xfer"), beside("qwk")};
}

std::optional<std::string> init_board(const fs::path& dir) {
  return init_board(dir, programs_beside_this_program());
}

// Does the whole work; the checks run before the first write, so a refusal from them leaves the
// disk as it was.
std::optional<std::string> init_board(const fs::path& dir, const BoardPrograms& programs) {
  std::error_code ec;
  // Either file alone marks a board, even if the other has been removed.
  if (fs::exists(dir / "TWBBS" / "CONFIG.@SC", ec) || fs::exists(dir / kHostSettingsFile, ec)) {
    return dir.string() + " already holds a board; init never overwrites one";
  }
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
    return dir.string() + " exists and is not a directory";
  }
  const fs::path twbbs = dir / "TWBBS";
  // One row per program, read by the missing-program check, the clash check and the copying. The
  // file member is a reference into programs, so nothing is copied here.
  const struct {
    const std::optional<fs::path>& file;
    const char* what;
    fs::path installed;
  } installs[] = {{programs.resp, "the response builder resp", twbbs / "RESP.EXE"},
                  {programs.numhunt, "the sample door numhunt", twbbs / "DOORS" / "NUMHUNT"},
                  {programs.dosdoor, "the DOSBox door runner dosdoor", twbbs / "DOORS" / "DOSDOOR"},
                  {programs.xfer, "the transfer helper xfer", twbbs / "XFER.EXE"},
                  {programs.qwk, "the offline-mail door qwk", twbbs / "DOORS" / "QWK"}};
  for (const auto& install : installs) {
    // The optional is tested first because the second test dereferences it.
    if (!install.file || !fs::is_regular_file(*install.file, ec)) {
      return std::string(install.what) +
             " is missing: it must lie beside the tarnwick program (build them with: cmake "
             "--build <build directory> --target tarnwick resp numhunt dosdoor xfer qwk)";
    }
  }

  // Every file init writes with what goes in it, looked at before any is written: a file of the
  // sysop's in one of those places stops init with nothing changed.
  const store::BoardConfig config = store::new_board_config();
  const fs::path data = dir / below_drive_c(config.data_directory);
  const fs::path files = dir / below_drive_c(config.file_directory);
  const platform::SystemClock clock;
  // The records are joined end to end with nothing between them.
  std::string doors;
  for (const store::DoorRecord& door : store::new_board_doors(store::DateStamp(clock)))
    doors += store::encode_record(door);
  // The file section: its two directories and the welcome file's record (the file itself is
  // part of the board's content).
  xferbase::NewFileSection section = xferbase::new_file_section(config, clock);
  // The texts are built already, so the first start has nothing to rebuild.
  std::string responses;
  // Only the response source is compiled here; its text is also written as a file with the rest of
  // the content further down. An error in it stops init before anything is on disk.
  for (const BoardFile& file : board_content()) {
    if (file.path != "RESPONSE.TXT") continue;
    const store::ResponseSource source = store::parse_response_source(file.bytes);
    if (!source.errors.empty()) return "the built-in RESPONSE.TXT: " + source.errors.front();
    responses = store::build_response_file(source.texts);
  }
  // Echomail: its settings file, off, and binkd's configuration for it.
  const auto network = std::get<store::NetworkSettings>(
      store::parse_network_settings(store::default_network_settings_text(), fs::absolute(dir)));
  // Files to create belong in this list: the clash check, the making of parent directories and the
  // writing all run from it. The moved strings are empty or unspecified afterwards and must not be
  // read again.
  std::vector<std::pair<fs::path, std::string>> new_files = {
      {dir / store::kNetworkSettingsFile, store::default_network_settings_text()},
      {network.binkd_config(), store::binkd_config_text(network)},
      {twbbs / "CONFIG.@SC", default_config_text()},
      {twbbs / "BBSDATA.@SC", default_counters_text()},
      {dir / kHostSettingsFile, default_host_settings_text()},
      {data / "RESPONSE.@SC", std::move(responses)},
      {data / "DOORDATA.@SC", std::move(doors)},
      {data / "SUBDATA.@SC",
       store::encode_record(store::first_sub_record(config.message_directory))},
      {data / "DIRDATA.@SC", std::move(section.directory_list)},
      {files / "DIR.1", std::move(section.sysop_list)},
      {files / "DIR.2", std::move(section.first_list)},
      // The other-BBS list starts with its header and no boards, so B then L shows an empty
      // list rather than a missing file.
      {dir / below_drive_c(config.text_directory) / "BBSLIST.TXT",
       sysop::format_bbs_list_header(config.board_name)}};
  for (const BoardFile& file : board_content())
    new_files.emplace_back(twbbs / fs::path(file.path), file.bytes);
  std::vector<fs::path> targets;
  for (const auto& [path, bytes] : new_files)
    targets.push_back(path);
  for (const auto& install : installs)
    targets.push_back(install.installed);
  for (const fs::path& target : targets) {
    // symlink_status looks at the link itself, so a dangling link counts as existing. Following it
    // would report nothing there, and the write would then go through the link.
    if (fs::exists(fs::symlink_status(target, ec))) {
      return target.string() + " exists already; init never overwrites a file";
    }
  }

  // A board directory init makes is the board's user's alone: the console's socket lies in it.
  if (!fs::exists(dir, ec)) {
    // Only a directory made here gets its permissions narrowed, and before anything is put in it;
    // one that exists keeps its own.
    fs::create_directories(dir, ec);
    if (ec) return "cannot make " + dir.string() + ": " + ec.message();
    fs::permissions(dir, fs::perms::owner_all, ec);
    if (ec) return "cannot make " + dir.string() + " the board's user's alone: " + ec.message();
  }

  // The board's directories, and the sysop's own place in the file section.
  std::vector<fs::path> directories = {files / "SYSOP"};
  for (const std::string* directory :
       {&config.data_directory, &config.text_directory, &config.mail_directory,
        &config.batch_directory, &config.file_directory, &config.message_directory}) {
    directories.push_back(dir / below_drive_c(*directory));
  }
  // Parents repeat and overlap with the configured directories, which is harmless:
  // create_directories reports no error for a directory that exists. That is why ec is tested
  // below and not the return value.
  for (const auto& [path, bytes] : new_files)
    directories.push_back(path.parent_path());
  for (const fs::path& directory : network.directories())
    directories.push_back(directory);
  for (const fs::path& directory : directories) {
    fs::create_directories(directory, ec);
    if (ec) return "cannot make " + directory.string() + ": " + ec.message();
  }
  std::string error;
  for (const auto& [path, bytes] : new_files) {
    if (!write_new_file(path, bytes, error)) return error;
  }

  // Each step runs only if the one before left ec clear, so the message gives the first failure.
  // copy_file without options also fails on an existing target. The mode is set to 0755 whatever
  // the built file had.
  for (const auto& install : installs) {
    fs::create_directories(install.installed.parent_path(), ec);
    if (!ec) fs::copy_file(*install.file, install.installed, ec);
    if (!ec) {
      fs::permissions(install.installed,
                      fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec,
                      ec);
    }
    if (ec) return "cannot install " + install.installed.string() + ": " + ec.message();
  }
  return std::nullopt;
}

}  // namespace tw::host
