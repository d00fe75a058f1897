/*
 * Decides whether the current call has to leave a DOS file or directory alone because the board
 * runs batch files from it. The two kept-from-call checks first ask whether the call may change
 * batch files at all, and only then compare the path with the batch directory and with the files
 * that protocols and doors name. Comparisons go through the host file system where both paths
 * resolve and fall back to the DOS names otherwise. Nothing is cached: the configuration and the
 * door file are consulted anew each time.
 */
#include "board/batch_file_set.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "board/board.h"
#include "platform/dos/dos_path.h"
#include "platform/pc/pc.h"
#include "store/doors/door_record.h"
#include "store/kit/record_file.h"

namespace tw::board {

namespace {

namespace dos_name = platform::dos_name;
namespace fs = std::filesystem;

// The host file a DOS path names, when it can name one.
std::optional<fs::path> host_file(Board& b, std::string_view path) {
  const std::optional<fs::path> host = b.pc.dos().try_resolve(path);
  if (!host) return std::nullopt;
  std::error_code ec;
  // weakly_canonical resolves links and dots but accepts a path whose last parts do not exist, so
  // a file about to be created can be compared too.
  fs::path canonical = fs::weakly_canonical(*host, ec);
  if (ec) return std::nullopt;
  return canonical;
}

// An empty name becomes a lone backslash, the root, so callers that mean "no directory" must test
// for that beforehand.
std::string with_backslash(std::string_view directory) {
  std::string out(directory);
  if (out.empty() || out.back() != '\\') out += '\\';
  return out;
}

// The host directory a DOS directory names (found through a file in it, so that a drive's root
// and a name without its backslash resolve alike).
std::optional<fs::path> host_directory(Board& b, std::string_view directory) {
  // The X need not exist; it only gives parent_path a last part to strip.
  const std::optional<fs::path> file = host_file(b, with_backslash(directory) + "X");
  if (!file) return std::nullopt;
  return file->parent_path();
}

bool same_directory(Board& b, std::string_view a, std::string_view other) {
  const auto host_a = host_directory(b, a);
  const auto host_b = host_directory(b, other);
  if (host_a && host_b) return *host_a == *host_b;
  return dos_name::equal_ignoring_case(with_backslash(a), with_backslash(other));
}

// The batch files the doors name. DOORDATA.@SC is only read here: a board without doors gets
// no empty door file from this.
std::vector<std::string> door_batch_files(Board& b) {
  const std::string path = b.files[store::FileNameTable::kData] + "DOORDATA.@SC";
  std::vector<std::string> files;
  // A size of 0 leaves before the record file is constructed, which is what keeps a missing door
  // file from being created.
  if (b.pc.dos().file_size(path) == 0) return files;
  const store::RecordFile<store::DoorRecord> doors(b.pc.dos(), path);
  for (const store::DoorRecord& door : doors.read_range(1, doors.count()))
    files.push_back(door.batch_file.trimmed());
  return files;
}

// The directory part of a path, with its backslash ("" for a bare name).
std::string directory_of(std::string_view path) {
  const std::string_view name = dos_name::file_part(path);
  // For C:\DOORS\GO.BAT the file part has 6 of the 15 characters, so the first 9, C:\DOORS\, are
  // kept.
  return std::string(path.substr(0, path.size() - name.size()));
}

}  // namespace

// Comparing resolved host paths lets two spellings of one file match, for example one that goes
// through "..".
bool same_dos_file(Board& b, std::string_view a, std::string_view other) {
  const auto host_a = host_file(b, a);
  const auto host_b = host_file(b, other);
  if (host_a && host_b) return *host_a == *host_b;
  return dos_name::equal_ignoring_case(a, other);
}

bool a_protocol_runs(Board& b, std::string_view path) {
  // File names are appended to this directly, so the table entry must end in a backslash.
  const std::string& batch_directory = b.files[store::FileNameTable::kBatch];
  for (const std::string_view built_in : store::kBuiltInProtocolBatchFiles) {
    if (same_dos_file(b, path, batch_directory + std::string(built_in))) return true;
  }
  for (const store::ExternalProtocol& protocol : b.config.protocols) {
    for (const std::string* file : {&protocol.upload_batch, &protocol.download_batch}) {
      // A protocol may leave a batch name empty; without the test the bare batch directory would
      // be compared as if it were a file.
      if (!file->empty() && same_dos_file(b, path, batch_directory + *file)) return true;
    }
  }
  return false;
}

bool runs_as_batch_file(Board& b, std::string_view path) {
  const std::string_view name = dos_name::file_part(path);
  // The last dot of the file part counts, so A.B.BAT is a batch file and a dot in a directory name
  // has no effect. This test comes first because it needs no disk access.
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dos_name::equal_ignoring_case(name.substr(dot), ".BAT"))
    return true;
  if (a_protocol_runs(b, path)) return true;
  for (const std::string& file : door_batch_files(b)) {
    if (same_dos_file(b, path, file)) return true;
  }
  return false;
}

bool holds_batch_files(Board& b, std::string_view directory) {
  const std::string& batch_directory = b.files[store::FileNameTable::kBatch];
  std::vector<std::string> directories{batch_directory};
  for (const store::ExternalProtocol& protocol : b.config.protocols) {
    for (const std::string* file : {&protocol.upload_batch, &protocol.download_batch}) {
      // The configured name may itself contain a directory, so the path is joined first and its
      // directory taken afterwards.
      if (!file->empty()) directories.push_back(directory_of(batch_directory + *file));
    }
  }
  for (const std::string& file : door_batch_files(b))
    directories.push_back(directory_of(file));
  for (const std::string& held : directories) {
    // A door's bare file name gives an empty directory, which same_directory would take for the
    // root; it is skipped.
    if (!held.empty() && same_directory(b, directory, held)) return true;
  }
  return false;
}

bool call_may_change_batch_files(const Board& b) {
  // remote() is false while the sysop has detached the caller, so the call then counts as one at
  // the console.
  return !b.call.remote() || b.host.remote_batch_editing;
}

bool batch_file_kept_from_call(Board& b, std::string_view path) {
  // The permission is asked first, so a call that may change batch files never causes the door
  // file to be read.
  return !call_may_change_batch_files(b) && runs_as_batch_file(b, path);
}

bool batch_directory_kept_from_call(Board& b, std::string_view directory) {
  return !call_may_change_batch_files(b) && holds_batch_files(b, directory);
}

}  // namespace tw::board
