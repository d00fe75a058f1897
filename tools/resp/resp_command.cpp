/*
 * Builds the board's response file from its text source and swaps it into place. run_resp checks
 * the arguments, the configuration, the source and the data directory in that order, and ends with
 * a message and an exit status at the first stage that fails. The target is touched only after
 * these checks, by write_atomically, which reports failure as text and success as an empty string.
 */
#include "resp/resp_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "drive_map/drive_map.h"
#include "platform/core/runtime_error.h"
#include "store/system/board_config.h"
#include "store/system/response_source.h"
#include "store/system/response_text.h"

namespace tw::resp {

using tools::DriveMap;
using tools::find_entry;
using tools::host_path;
using tools::make_drive_map;
namespace fs = std::filesystem;
namespace {

constexpr const char* kUsage =
    "Usage: resp NEW\n"
    "  Builds RESPONSE.@SC in the board's data directory from RESPONSE.TXT, reading both\n"
    "  RESPONSE.TXT and CONFIG.@SC from the current directory (the board's C:\\TWBBS).\n";

bool read_whole(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  bytes = all.str();
  // An empty file counts as read: inserting nothing sets the fail bit of `all`, not of `in`. Only
  // a real read error gives false here.
  return !in.bad();
}

// Writes to a temporary file beside the target and renames it over the target.
std::string write_atomically(const fs::path& target, const std::string& bytes) {
  // The file must be in the target's own directory, because rename does not work across file
  // systems. mkstemp replaces the X's in this string, so temp then holds the real name.
  std::string temp = (target.parent_path() / ".RESPONSE.XXXXXX").string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0)
    return "cannot write in " + target.parent_path().string() + ": " + std::strerror(errno);
  size_t done = 0;
  // write may take fewer bytes than it was given. If it takes 4096 of 10000, the next round starts
  // at 4096 with 5904 left.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Kept at once, since close and unlink may change errno.
      const std::string why = std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return "cannot write " + temp + ": " + why;
    }
    done += static_cast<size_t>(n);
  }
  ::fchmod(fd, 0644);
  // fsync comes before rename so that the new name does not point to bytes that are not yet on the
  // disk. A reader finds either the old file or the whole new one.
  if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(temp.c_str());
    return "cannot replace " + target.string() + ": " + why;
  }
  return "";
}

}  // namespace

int run_resp(const std::vector<std::string>& args, const char* drives_variable,
             const fs::path& current_directory, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  std::string command = args.empty() ? "" : args[0];
  // The cast to unsigned char is needed because toupper is undefined for negative values. "new"
  // and "New" work as well.
  for (char& c : command)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (args.size() != 1 || command != "NEW") {
    err << kUsage;
    return 2;
  }

  const auto config_path = find_entry(current_directory, "CONFIG.@SC");
  std::string config_bytes;
  if (!config_path || !read_whole(*config_path, config_bytes)) {
    err << "resp: no CONFIG.@SC in " << current_directory.string() << "\n";
    return 1;
  }
  store::BoardConfig config;
  try {
    config = store::parse_board_config(config_bytes);
  } catch (const platform::RuntimeError& e) {
    err << "resp: CONFIG.@SC cannot be read: " << e.what() << "\n";
    return 1;
  }

  const auto source_path = find_entry(current_directory, "RESPONSE.TXT");
  std::string source_bytes;
  if (!source_path || !read_whole(*source_path, source_bytes)) {
    err << "resp: no RESPONSE.TXT in " << current_directory.string() << "\n";
    return 1;
  }
  const store::ResponseSource source = store::parse_response_source(source_bytes);
  // Prints all the errors before leaving, so the source can be corrected in one go.
  if (!source.errors.empty()) {
    for (const std::string& error : source.errors)
      err << "resp: RESPONSE.TXT " << error << "\n";
    err << "resp: RESPONSE.@SC was not written\n";
    return 1;
  }

  const auto drives = make_drive_map(drives_variable, current_directory);
  if (const auto* error = std::get_if<std::string>(&drives)) {
    err << "resp: " << *error << "\n";
    return 1;
  }
  // The configuration gives the directory as the board knows it; the drive map turns it into a
  // path on this host, or into an error text.
  const auto data = host_path(std::get<DriveMap>(drives), config.data_directory, current_directory);
  if (const auto* error = std::get_if<std::string>(&data)) {
    err << "resp: the data directory " << config.data_directory << ": " << *error << "\n";
    return 1;
  }
  const fs::path& data_dir = std::get<fs::path>(data);
  std::error_code ec;
  // The form with an error code does not throw; a path that can't be examined is treated like a
  // missing directory.
  if (!fs::is_directory(data_dir, ec)) {
    err << "resp: the data directory " << config.data_directory << " (" << data_dir.string()
        << ") does not exist\n";
    return 1;
  }
  // A file already there is replaced under the name it was found by; the fixed spelling serves
  // only when there is none.
  const fs::path target = find_entry(data_dir, "RESPONSE.@SC").value_or(data_dir / "RESPONSE.@SC");
  const std::string bytes = store::build_response_file(source.texts);
  if (const std::string error = write_atomically(target, bytes); !error.empty()) {
    err << "resp: " << error << "\n";
    return 1;
  }
  out << "RESPONSE.@SC: " << source.texts.size() << " texts in "
      << bytes.size() / store::kResponseRecordLength << " records, " << config.data_directory
      << "RESPONSE.@SC\n";
  return 0;
}

}  // namespace tw::resp
