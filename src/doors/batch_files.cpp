#include "doors/batch_files.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "board/board.h"
#include "doors/door_file.h"
#include "platform/dos/dos_path.h"
#include "platform/pc/pc.h"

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
  const std::string& batch_directory = b.files[board::FileNameTable::kBatch];
  for (const std::string_view built_in : board::kBuiltInProtocolBatchFiles) {
    if (same_file(b, path, batch_directory + std::string(built_in))) {
      return "a transfer protocol runs it";
    }
  }
  for (const board::ExternalProtocol& protocol : b.config.protocols) {
    for (const std::string* file : {&protocol.upload_batch, &protocol.download_batch}) {
      if (!file->empty() && same_file(b, path, batch_directory + *file)) {
        return "a transfer protocol runs it";
      }
    }
  }
  for (int k = 1; k <= doors.count(); ++k) {
    if (k != door_number && same_file(b, path, doors.read(k).batch_file.trimmed())) {
      return "another door runs it";
    }
  }
  return "";
}

}  // namespace tw::doors
