#pragma once
// The DOS file view: drive letters mapped to host directories (the board directory is C:),
// DOS paths with backslashes, names matched whatever their case and created in upper case, and
// the DOS and BIOS file services the board reaches directly (find first/next, file size, free
// space, make/remove directory, the last exit code).
//
// A path on a drive that is not mapped, a ".." that would climb above a drive's root, or a name
// that is not a valid 8.3 name is refused with a RuntimeError (path not found or bad file name);
// no DOS path ever resolves outside the mapped directories.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/runtime_error.h"

namespace tw::platform {

enum class OpenMode : uint8_t {
  kInput,   // sequential read; the file must exist (53 otherwise)
  kOutput,  // sequential write; creates or truncates
  kAppend,  // sequential write at the end; creates
  kRandom,  // records of a fixed length, read and write; creates
  kBinary,  // bytes at any offset, read and write; creates
};

// Who may read a file the board writes whole: everybody the host lets (the usual), or only the
// user the board runs as (files that hold a caller's password).
enum class FileAccess : uint8_t { kShared, kOwnerOnly };

// The free space of a drive given a fixed size (see DosFileSystem::limit_free_space).
struct DriveSpace {
  int64_t free = 0;
};

// An open file. Move-only; closes on destruction. Every write is one positioned write at its
// offset, so a record is never half written by this layer.
class DosFile {
 public:
  DosFile() = default;
  DosFile(DosFile&&) noexcept;
  DosFile& operator=(DosFile&&) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile();

  [[nodiscard]] bool is_open() const { return fd_ >= 0; }
  [[nodiscard]] OpenMode mode() const { return mode_; }
  [[nodiscard]] const std::filesystem::path& host_path() const { return host_path_; }
  void close();

  // LOF: the length in bytes.
  [[nodiscard]] int64_t length() const;

  // Bytes at an offset (0-based); fewer at the end of the file.
  [[nodiscard]] std::string read_at(int64_t offset, size_t count) const;
  void write_at(int64_t offset, std::string_view bytes);

  // Random files: record n (from 1) of record_length bytes. A record beyond the end reads as
  // that many NUL bytes, as the run-time gives it.
  [[nodiscard]] std::string get_record(int32_t n) const;
  void put_record(int32_t n, std::string_view bytes);
  [[nodiscard]] int record_length() const { return record_length_; }

  // Sequential reading (input and binary files). LINE INPUT: the bytes up to the next CR, LF or
  // CR LF (not included); at most max_length bytes, the rest of a longer line coming back with
  // the next call. nullopt at the end of the file.
  [[nodiscard]] std::optional<std::string> read_line(size_t max_length = 32767);
  // The next byte, or -1 at the end of the file.
  [[nodiscard]] int read_byte();
  [[nodiscard]] bool eof();

  // Sequential writing (output and append files): appends at the file position.
  void write(std::string_view bytes);

 private:
  friend class DosFileSystem;
  // On a drive of fixed size: claims the space a write ending at `end` adds to the file, or
  // throws "disk full" (61) before anything is written.
  void claim_space(int64_t end);
  int fd_ = -1;
  std::shared_ptr<DriveSpace> space_;  // null: the host's own free space
  OpenMode mode_ = OpenMode::kInput;
  int record_length_ = 128;
  std::filesystem::path host_path_;
  int64_t position_ = 0;  // sequential position
  std::string buffer_;    // read-ahead for sequential reads
  size_t buffer_pos_ = 0;
  bool fill_buffer();
};

// What find first / find next returns.
struct FoundFile {
  std::string name;  // lower case, "." appended when the name has no dot; "" when not found
  int32_t size = 0;  // 1 for an empty file; 0 when not found
};

class DosFileSystem {
 public:
  DosFileSystem();

  // Maps a drive letter (A-Z, either case) to a host directory, which must exist.
  void map_drive(char letter, const std::filesystem::path& host_directory);
  [[nodiscard]] bool is_mapped(char letter) const;
  [[nodiscard]] std::optional<std::filesystem::path> drive_root(char letter) const;
  [[nodiscard]] std::map<char, std::filesystem::path> drives() const;

  // The current drive (upper case) and each drive's current directory ("\" or "\TWBBS").
  [[nodiscard]] char current_drive() const { return current_drive_; }
  void set_current_drive(char letter);  // RuntimeError (68) for an unmapped drive
  [[nodiscard]] std::string current_directory(char letter) const;
  // The same with its drive ("C:\TWBBS"); without an argument, of the current drive.
  [[nodiscard]] std::string current_path(char letter) const;
  [[nodiscard]] std::string current_path() const { return current_path(current_drive_); }
  // CD path: false when the directory does not exist.
  [[nodiscard]] bool change_directory(std::string_view dos_path);

  // The host path for a DOS path ("C:\TWBBS\DATA\USERS.@SC", "\TWBBS\X", "DATA\X", "X").
  // Existing components are found whatever their case; missing ones get upper-case names.
  // Throws RuntimeError for an unmapped drive, a climb above the root or a bad 8.3 name.
  [[nodiscard]] std::filesystem::path resolve(std::string_view dos_path) const;
  // The same, returning nullopt instead of throwing.
  [[nodiscard]] std::optional<std::filesystem::path> try_resolve(std::string_view dos_path) const;
  // The DOS form of a host path inside a mapped drive ("C:\TWBBS\DATA\USERS.@SC"), if any.
  [[nodiscard]] std::optional<std::string> to_dos_path(const std::filesystem::path& host) const;
  // NUL, CON and friends.
  [[nodiscard]] static bool is_device_name(std::string_view dos_name);

  // OPEN. Raises RuntimeError: 53 file not found (input), 76 path not found, 64 bad file name,
  // 67 too many files, 75 access error.
  [[nodiscard]] DosFile open(std::string_view dos_path, OpenMode mode, int record_length = 128);
  // KILL: deletes files (wildcards allowed); 53 when nothing matches.
  void kill(std::string_view dos_pattern);
  // NAME old AS new.
  void rename(std::string_view from, std::string_view to);
  // Writes a whole file through a temporary file in the same directory renamed over the old one.
  // A shared file keeps the permissions of the file it replaces; an owner-only file is readable
  // and writable by the board's user alone from the moment it exists.
  void write_file_atomically(std::string_view dos_path, std::string_view bytes,
                             FileAccess access = FileAccess::kShared);
  // Deletes the temporary files of write_file_atomically that a process killed during a rewrite
  // left in a directory: those of processes that are gone, and of this one (which has no rewrite
  // under way while it asks). The file being replaced was never touched by them. Returns how many
  // went; a directory that does not exist has none.
  int remove_stale_temporaries(std::string_view dos_directory);
  // Deletes, with all they hold, the private directories in which the transfer helper lands
  // uploads (".xfer-landing-PID-XXXXXX", beside the upload's target) whose helper is gone: one
  // killed outright leaves the partial file there. A living helper's is left alone. Returns how
  // many went; a directory that does not exist has none.
  int remove_stale_upload_landings(std::string_view dos_directory);

  // Gives a drive a fixed amount of free space, as a small or nearly full disk has: a write that
  // would grow the drive's files past it fails with "disk full" (61) and writes nothing, a
  // deleted file gives its space back, and free_space reports what is left. nullopt: the host's
  // own free space again.
  void limit_free_space(char letter, std::optional<int64_t> bytes);

  // --- The DOS and BIOS services of the board ---

  // Find first (mode 1) or next (mode 0) normal file matching a pattern with * and ?.
  [[nodiscard]] FoundFile find_file(std::string_view pattern, int mode);
  // 0 when the file does not exist, otherwise its size (at least 1).
  [[nodiscard]] int32_t file_size(std::string_view name);
  // Deletes the file only when file_size reports it.
  void delete_if_present(std::string_view name);
  // Free bytes on a drive ("C" or "c"), at most 2147483647; -1 when the argument is not one
  // character or the drive is not mapped.
  [[nodiscard]] int32_t free_space(std::string_view drive_letter) const;
  // MKDIR (flag non-zero) or RMDIR (flag 0): 1 when it failed, 0 when it worked.
  [[nodiscard]] int16_t make_or_remove_directory(std::string_view path, int flag);
  // AX of INT 21h AH=4Dh: the last child's return code in the low byte, the termination type
  // in the high byte.
  [[nodiscard]] uint16_t last_exit_code() const { return last_exit_code_; }
  void set_last_exit_code(uint16_t ax) { last_exit_code_ = ax; }

 private:
  struct DosPath;  // a parsed, normalised DOS path (dos_path.h)
  // A DOS path made absolute on its drive, checked and upper-cased; throws as resolve() does.
  [[nodiscard]] DosPath normalise(std::string_view dos_path, bool allow_wildcards) const;
  // The host path of a normalised DOS path: each existing component found whatever its case,
  // the missing ones upper case; symlinks leading off the drive are refused.
  [[nodiscard]] std::filesystem::path host_path(const DosPath& path) const;
  // The host paths of the normal files a pattern (wildcards in its last part) matches, sorted by
  // name; empty when none does or the pattern is bad.
  [[nodiscard]] std::vector<std::filesystem::path> match_files(std::string_view pattern) const;
  // The fixed free space of the drive a host path lies on, if it has one.
  [[nodiscard]] std::shared_ptr<DriveSpace> space_of(const std::filesystem::path& host) const;
  std::map<char, std::filesystem::path> drives_;  // canonical host directories
  std::map<char, std::shared_ptr<DriveSpace>> spaces_;
  std::map<char, std::string> current_dirs_;
  char current_drive_ = 'C';
  uint16_t last_exit_code_ = 0;
  uint64_t temp_serial_ = 0;  // names the temporary files of atomic rewrites
  // find first/next state (the disk transfer area)
  std::vector<FoundFile> found_;
  size_t found_next_ = 0;
};

}  // namespace tw::platform
