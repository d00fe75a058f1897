#include "doors/batch_files.h"
#include "board/store_access.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "board/board.h"
#include "platform/dos/dos_path.h"
#include "platform/pc/pc.h"
#include "store/doors/door_file.h"
#include "terminal/titles.h"

namespace tw::doors {

namespace {

namespace dos_name = platform::dos_name;

// The host file a DOS path names, when it can name one.
std::optional<std::filesystem::path> host_file(board::Board& b, std::string_view path) {
  const std::optional<std::filesystem::path> host = b.pc.dos().try_resolve(path);
  if (!host) return std::nullopt;
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(*host, ec);
  if (ec) return std::nullopt;
  return canonical;
}

bool same_file(board::Board& b, std::string_view a, std::string_view other) {
  const auto host_a = host_file(b, a);
  const auto host_b = host_file(b, other);
  if (host_a && host_b) return *host_a == *host_b;
  return dos_name::equal_ignoring_case(a, other);
}

// A protocol's batch file that is the same file as path, when there is one.
bool a_protocol_runs(board::Board& b, std::string_view path) {
  const std::string& batch_directory = b.files[board::FileNameTable::kBatch];
  for (const std::string_view built_in : board::kBuiltInProtocolBatchFiles) {
    if (same_file(b, path, batch_directory + std::string(built_in))) return true;
  }
  for (const board::ExternalProtocol& protocol : b.config.protocols) {
    for (const std::string* file : {&protocol.upload_batch, &protocol.download_batch}) {
      if (!file->empty() && same_file(b, path, batch_directory + *file)) return true;
    }
  }
  return false;
}

}  // namespace

bool batch_file_exists(board::Board& b, std::string_view path) {
  try {
    return b.pc.dos().file_size(path) > 0;
  } catch (const platform::RuntimeError&) {
    return false;
  }
}

std::string batch_template(std::string_view system_directory, char current_drive,
                           std::string_view door_name) {
  const std::string directory = dos_name::upper(system_directory);
  const bool has_drive = directory.size() >= 2 && directory[1] == ':';
  const std::string drive = has_drive ? directory.substr(0, 2) : std::string{current_drive, ':'};
  std::string path = has_drive ? directory.substr(2) : directory;
  if (path.size() > 1 && path.back() == '\\') path.pop_back();
  const std::vector<std::string> lines = {
      "@echo off",
      "rem",
      "rem      Batch file for: " + board::rtrim(door_name),
      "rem      Here's a general sample..",
      "rem " + drive,
      "rem cd \\ONLINERS",
      "rem doorprog.exe %1        ",
      "rem",
      "rem      ALL BATCHFILES MUST have the next THREE lines..",
      drive,
      "cd " + path,
      "BBS.BAT",
  };
  std::string out;
  for (const std::string& line : lines)
    out += line + "\r\n";
  return out;
}

std::string batch_file_kept_because(board::Board& b, const DoorFile& doors, int door_number,
                                    std::string_view path) {
  const std::string name = dos_name::upper(dos_name::file_part(path));
  for (const char* own : {"BBS.BAT", "GO.BAT", "DOSDROP.BAT", "GENERIC.BAT"}) {
    if (name == own) return "the board itself needs it";
  }
  if (a_protocol_runs(b, path)) return "a transfer protocol runs it";
  for (int k = 1; k <= doors.count(); ++k) {
    if (k != door_number && same_file(b, path, doors.read(k).batch_file.trimmed())) {
      return "another door runs it";
    }
  }
  return "";
}

bool runs_as_batch_file(board::Board& b, std::string_view path) {
  const std::string_view name = dos_name::file_part(path);
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dos_name::equal_ignoring_case(name.substr(dot), ".BAT"))
    return true;
  if (a_protocol_runs(b, path)) return true;
  // DOORDATA.@SC is only read here: a board without doors gets no empty door file from this.
  if (b.pc.dos().file_size(b.files[board::FileNameTable::kData] + "DOORDATA.@SC") == 0)
    return false;
  const DoorFile doors(stores(b));
  for (int k = 1; k <= doors.count(); ++k) {
    if (same_file(b, path, doors.read(k).batch_file.trimmed())) return true;
  }
  return false;
}

bool may_change_batch_files(board::Board& b) {
  if (!b.call.remote() || b.host.remote_batch_editing) return true;
  terminal::boxed_title(b, "No batch file is changed from a remote call (see tarnwick.conf).", 4, 0,
                        terminal::BoxStyle::kWhole);
  return false;
}

}  // namespace tw::doors
