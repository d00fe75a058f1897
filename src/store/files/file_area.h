#pragma once
// The store of the file section: the directory list DIRDATA.@SC, the file list of each
// directory, and the operations every command of the file section shares: loading (and first
// creating) the directory list, the access test, choosing a directory by the number the caller
// sees, opening a file list with its repair, finding, appending and removing a file record, and
// the point cost of a download.
//
// Directories are numbered two ways: the absolute number is the record number in DIRDATA.@SC
// (the directory utility and stored references use it); the visible number counts only the
// directories the caller may access (everything the caller sees uses it).

#include <cstdint>
#include <string>
#include <string_view>

#include "store/files/file_records.h"
#include "store/kit/record_file.h"
#include "store/system/store_view.h"
#include "store/users/user_record.h"

namespace tw::platform {
class Clock;
}

namespace tw::store {

inline constexpr int16_t kSysopDirectory = 1;
inline constexpr char kSysopOnlyMarker = 19;  // control-S at the end of a description

// The file area as one caller sees it: the directory list and the current file list stay open,
// with the current directory's record and file. The caller's record decides which directories
// are seen and where an upload goes.
struct FileAreaStore {
  FileAreaStore(const StoreView& store_, const UserRecord& caller_)
      : store(store_), caller(caller_) {}
  FileAreaStore(const FileAreaStore&) = delete;
  FileAreaStore& operator=(const FileAreaStore&) = delete;

  StoreView store;
  const UserRecord& caller;
  RecordFile<DirRecord> directories;  // DIRDATA.@SC
  RecordFile<FileRecord> list;        // the current file list
  int16_t current = 0;                // absolute number of the current directory; 0 = none
  DirRecord dir;                      // its record
  FileRecord file;                    // the file the commands work on
};

// Opens DIRDATA.@SC, first creating the default records (as many as the directory count says)
// when it holds less than one record. When it holds fewer records than the count, the count is
// lowered to the records there (and saved).
void load_directories(FileAreaStore& area);
// The user may see and download from the directory.
[[nodiscard]] bool can_access(const UserRecord& user, const DirRecord& dir);
// The visible number of an absolute one, or 0 when the caller may not access it.
[[nodiscard]] int16_t visible_number(FileAreaStore& area, int16_t absolute);
// Loads the directory's record and opens its file list: a title_file holding a path is cut to
// its last part, an unusable one gets a fresh name, and a list with fewer records than the
// file count has its count lowered; each repair is written back. Returns the repairs a caller
// is told of.
struct ListRepair {
  bool renamed = false;   // the list name was unusable: dir.title_file is the new one
  bool mismatch = false;  // the list held fewer records than the file count
};
ListRepair open_file_list(FileAreaStore& area, int16_t absolute);
void close_file_list(FileAreaStore& area);
// Makes the directory with that visible number current (opening its list) and returns its
// absolute number, or 0 (then no directory is current). A visible number below 0 means the
// last accessible directory, and is replaced by its visible number. What opening the list
// repaired goes to repair, when given.
int16_t select_directory(FileAreaStore& area, int16_t& visible, ListRepair* repair = nullptr);

// Records of DIRDATA.@SC (absolute numbers from 1) and of the current file list (from 1).
[[nodiscard]] DirRecord read_directory(FileAreaStore& area, int16_t absolute);
void write_directory(FileAreaStore& area, int16_t absolute, const DirRecord& dir);
[[nodiscard]] FileRecord read_file_record(FileAreaStore& area, int16_t record);
void write_file_record(FileAreaStore& area, int16_t record, const FileRecord& file);
// The current directory's record written back from area.dir.
void save_directory(FileAreaStore& area);

// Searches the current list from `first`. A pattern of at most 3 characters beginning with a
// number other than 0, negative ones too, selects that record when it lies within the list (when
// numbers are allowed and allow_partial is set; a number outside the list selects nothing),
// and is cleared when it did; otherwise a record matches when its trimmed name equals the
// pattern or, with allow_partial, contains it. Returns the record's number, or 0.
int16_t find_file(FileAreaStore& area, std::string& pattern, int16_t first, bool allow_partial,
                  bool numbers = true);
// The directory the current one forwards its uploads to, or 0 when it does not forward.
[[nodiscard]] int16_t forwarding_directory(const FileAreaStore& area);
// Where a new file goes: directory 1 when its description carries the sysop-only marker; with
// forward_allowed, the forwarding directory for a caller below the sysop's level; else the
// current directory.
[[nodiscard]] int16_t upload_target(const FileAreaStore& area, const FileRecord& file,
                                    bool forward_allowed);
// Stores area.file as a new file in its upload_target (the sysop-only marker taken out of its
// description), uploaded by the uploader now. Returns the absolute number of the directory it
// went to.
struct Uploader {
  std::string name;  // as shown (ProperCase)
  int16_t account = 0;
  const platform::Clock& clock;
};
int16_t append_file(FileAreaStore& area, bool forward_allowed, const Uploader& uploader);
// Deletes record k of the current list; the file on disk stays.
void remove_file(FileAreaStore& area, int16_t k);

// Adds to a caller's or a file's counter without passing its largest value.
void count_up(int16_t& counter, int by = 1);
void count_up(int32_t& counter, int64_t by);

// File points a download costs.
[[nodiscard]] int16_t point_cost(const FileRecord& file, const DirRecord& dir, int64_t size);

// The default record of a new directory at a position with its creation number.
[[nodiscard]] DirRecord default_directory(const BoardConfig& config, int16_t position,
                                          int16_t creation);
// The upload time of a file record: YYYYMMDDHHMM of the clock.
[[nodiscard]] std::string upload_stamp(const platform::Clock& clock);
// The DOS path of a directory's file list: the file directory + the trimmed title_file.
[[nodiscard]] std::string list_path(const BoardConfig& config, const DirRecord& dir);
// The file's name as it may stand in a path on disk: the trimmed name, or "" when it holds a
// path, a blank, a control character or a device name (such a record is treated as missing).
[[nodiscard]] std::string disk_name(const FileRecord& file);
// The DOS path of a file: the directory's trimmed location + its disk name ("" when unusable).
[[nodiscard]] std::string file_path(const DirRecord& dir, const FileRecord& file);

}  // namespace tw::store
