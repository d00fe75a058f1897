#include "doors/batch_files.h"
#include "board/store_access.h"

#include <vector>

#include "board/batch_file_set.h"
#include "board/board.h"
#include "platform/dos/dos_path.h"
#include "platform/pc/pc.h"
#include "store/doors/door_file.h"
#include "terminal/titles.h"

namespace tw::doors {

namespace {
namespace dos_name = platform::dos_name;
}  // namespace

bool batch_file_exists(board::Board& b, std::string_view path) {
  try {
    // An empty file counts as not there, so change_batch_file fills it with the template.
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
      "rem      Batch file for: " + store::rtrim(door_name),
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

std::string batch_file_kept_because(board::Board& b, const store::DoorFile& doors, int door_number,
                                    std::string_view path) {
  const std::string name = dos_name::upper(dos_name::file_part(path));
  for (const char* own : {"BBS.BAT", "GO.BAT", "DOSDROP.BAT", "GENERIC.BAT"}) {
    if (name == own) return "the board itself needs it";
  }
  if (board::a_protocol_runs(b, path)) return "a transfer protocol runs it";
  for (int k = 1; k <= doors.count(); ++k) {
    if (k != door_number && board::same_dos_file(b, path, doors.read(k).batch_file.trimmed())) {
      return "another door runs it";
    }
  }
  return "";
}

bool may_change_batch_files(board::Board& b) {
  if (board::call_may_change_batch_files(b)) return true;
  terminal::boxed_title(b, board::kNoRemoteBatchChange, 4, 0, terminal::BoxStyle::kWhole);
  return false;
}

}  // namespace tw::doors
