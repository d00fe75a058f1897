/*
 * Takes the caller off the board to run a batch file. The file writes stand in one try block, so a
 * failure there can be undone and the call goes on. Only after they succeed are the board's files
 * and the port closed, the departure filled in and the call marked as ended, steps this code does
 * not take back.
 */
#include "doors/leave_for_door.h"
#include "board/call_time.h"

#include "board/board.h"
#include "board/store_access.h"
#include "board/unload_record.h"
#include "doors/batch_files.h"
#include "doors/drop_files.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"
#include "store/kit/time_helpers.h"
#include "store/system/counters_file.h"
#include "store/users/user_file.h"
#include "terminal/output.h"

namespace tw::doors {

namespace {

// A batch file larger than this is no batch file: it is refused rather than copied.
constexpr int64_t kLargestBatchFile = 64 * 1024;

// The batch file line by line, every line ended by CR LF.
std::string copy_of_batch(platform::DosFileSystem& dos, std::string_view path) {
  platform::DosFile in = dos.open(path, platform::OpenMode::kInput);
  // Checked before any line is read. A file of exactly 65536 bytes still passes; a larger one
  // throws, which DropFileWriter turns into kFailed.
  if (in.length() > kLargestBatchFile) {
    throw platform::RuntimeError(platform::ErrorNumber::kOutOfStringSpace,
                                 std::string(path) + " is too large for a batch file");
  }
  std::string out;
  while (const std::optional<std::string> line = in.read_line())
    out += *line + "\r\n";
  return out;
}

void remove_quietly(platform::DosFileSystem& dos, const std::string& path) {
  // DropFileWriter passes an empty path when the type has no drop file. Failures are swallowed so
  // that the remaining files are still tried.
  if (path.empty()) return;
  try {
    dos.delete_if_present(path);
  } catch (const platform::RuntimeError&) {
  }
}

}  // namespace

DoorLeave DropFileWriter(board::Board& b, std::string_view batch_file,
                         store::DropFileType drop_file) {
  platform::DosFileSystem& dos = b.pc.dos();
  if (!batch_file_exists(b, batch_file)) return DoorLeave::kBatchMissing;
  terminal::new_line(b);
  terminal::new_line(b);
  terminal::print_text(b, "Unloading BBS .. ");

  const std::string drop_name(drop_file_name(drop_file));
  // Stays empty for kNone; adding the directory regardless would leave a path naming the directory
  // itself.
  const std::string drop_path = drop_name.empty() ? "" : b.system_directory + drop_name;
  const std::string unload = b.files[store::FileNameTable::kBatch] + "UNLOAD.@SC";
  const std::string go_bat = b.system_directory + "GO.BAT";
  // Worked out once, so the drop file and the departure's limit rest on the same figure.
  const int32_t seconds_left = door_seconds_left(b);
  try {
    board::save_counters(b);
    if (b.call.account_number > 0) board::write_user(b, b.call.account_number, b.user);
    if (!drop_path.empty()) {
      dos.write_file_atomically(drop_path,
                                drop_file_text(drop_file, gather_drop_file_facts(b, seconds_left)),
                                platform::FileAccess::kOwnerOnly);
    }
    dos.write_file_atomically(
        unload, board::format_unload_record(board::make_unload_record(b.call, b.activity)),
        platform::FileAccess::kOwnerOnly);
    dos.write_file_atomically(go_bat, copy_of_batch(dos, batch_file));
  } catch (const platform::RuntimeError&) {
    // GO.BAT goes first, being the file that makes the host run something.
    remove_quietly(dos, go_bat);
    remove_quietly(dos, unload);
    remove_quietly(dos, drop_path);
    terminal::new_line(b);
    return DoorLeave::kFailed;
  }

  terminal::print_text(b, "Done!");
  b.open.close_all();
  // Moves back over the message just shown: 17 characters of "Unloading BBS .. " and 5 of "Done!".
  terminal::cursor_left(b, 22, true);
  if (b.call.remote()) board::WaitSeconds(b.pc, 1);
  // The port is closed with DTR left up, so the caller stays connected for the door.
  if (b.config.port_speed != 0) b.port.PortClose();
  // A caller with 600 seconds left gets a limit of 660. For a caller without limits it is 0,
  // although the drop file tells the door kUnlimitedSeconds.
  const bool limited = !store::has_no_limits(b.user);
  b.departure =
      board::Departure{go_bat, unload, limited ? seconds_left + kDoorTimeMarginSeconds : 0};
  b.call.end_call(board::CallEnd::kLeftForDoor);
  return DoorLeave::kLeft;
}

}  // namespace tw::doors
