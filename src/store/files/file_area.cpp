/*
 * Keeps the directory list, one open file list and the caller's place in them, all held in a
 * FileAreaStore that the functions change in place. load_directories has to run first, since the
 * directory reads go through the list it opens; open_file_list, usually reached through
 * select_directory, then fills area.dir and area.list, which searching, appending and removing
 * rely on. A list's length is the smaller of what the directory record claims and what the file
 * holds, so records past the count are ignored. Changes to area.dir reach the disk only through
 * write_directory.
 */
#include "store/files/file_area.h"

#include <algorithm>
#include <vector>

#include "platform/core/clock.h"
#include "platform/dos/dos_path.h"
#include "store/kit/number_text.h"
#include "store/kit/text_case.h"
#include "store/kit/time_helpers.h"
#include "store/system/counters_file.h"

namespace tw::store {

namespace {

constexpr const char* kDirectoryList = "DIRDATA.@SC";

template <class R>
int16_t records_in(const RecordFile<R>& file) {
  // Clamped before narrowing: 40000 records give 32767, where a bare cast would give a negative
  // count.
  return static_cast<int16_t>(std::min<int32_t>(file.count(), INT16_MAX));
}

// A title_file that can name a file list: a valid 8.3 name other than "." and "..".
bool usable_title(std::string_view title) {
  return !title.empty() && title != "." && title != ".." &&
         platform::dos_name::is_valid_83(title) && !platform::dos_name::is_device(title);
}

std::string two(int n) {
  return ZeroPad(n, 2);
}

}  // namespace

// The list name comes from the creation number, not the position, so a directory keeps its list
// when its position changes. Fields not set here keep the defaults of DirRecord.
DirRecord default_directory(const BoardConfig& config, int16_t position, int16_t creation) {
  DirRecord dir;
  const std::string number = std::to_string(creation);
  dir.title_file = "DIR." + number;
  if (position == kSysopDirectory) {
    dir.name = "The SYSOP directory!";
    dir.location = config.file_directory + "SYSOP\\";
    dir.download_level = 99;
  } else {
    dir.name = "A Cool File Directory! (ABSDir=" + number + ")";
    dir.location = config.file_directory;
    dir.download_level = 20;
  }
  return dir;
}

// 5 August 1992 at 14:07 gives "199208051407": zero padding keeps it at 12 characters, and text
// order is then time order.
std::string upload_stamp(const platform::Clock& clock) {
  const platform::DosDate date = clock.date();
  const platform::DosTime time = clock.time_of_day();
  return ZeroPad(date.year, 4) + two(date.month) + two(date.day) + two(time.hour) +
         two(time.minute);
}

std::string list_path(const BoardConfig& config, const DirRecord& dir) {
  return config.file_directory + dir.title_file.trimmed();
}

std::string disk_name(const FileRecord& file) {
  const std::string name = file.file_name.trimmed();
  if (name.empty() || name == "." || name == "..") return {};
  for (const char c : name) {
    // The cast keeps bytes above 127 from comparing as negative; everything up to and including
    // the blank (32) is refused.
    if (static_cast<unsigned char>(c) < 33 || c == '\\' || c == '/' || c == ':' || c == '*' ||
        c == '?' || c == '"' || c == '<' || c == '>' || c == '|') {
      return {};
    }
  }
  if (name.find("..") != std::string::npos || platform::dos_name::is_device(name)) return {};
  return name;
}

// Nothing is put between the two parts, so the location must carry its own trailing backslash.
// Callers have to test for an empty result before using the path.
std::string file_path(const DirRecord& dir, const FileRecord& file) {
  const std::string name = disk_name(file);
  return name.empty() ? std::string() : dir.location.trimmed() + name;
}

DirRecord read_directory(FileAreaStore& area, int16_t absolute) {
  return area.directories.read(absolute);
}

void write_directory(FileAreaStore& area, int16_t absolute, const DirRecord& dir) {
  area.directories.write(absolute, dir);
}

void save_directory(FileAreaStore& area) {
  if (area.current > 0) write_directory(area, area.current, area.dir);
}

FileRecord read_file_record(FileAreaStore& area, int16_t record) {
  return area.list.read(record);
}

void write_file_record(FileAreaStore& area, int16_t record, const FileRecord& file) {
  area.list.write(record, file);
}

void load_directories(FileAreaStore& area) {
  const StoreView& store = area.store;
  area.directories.close();
  area.directories = RecordFile<DirRecord>(store.dos, store.config.data_directory + kDirectoryList);
  // A reference into the shared counters: lowering it below changes the count for everyone who
  // uses them, and save_counters then stores it.
  int16_t& count = store.counters.directory_count;
  if (area.directories.count() == 0) {
    for (int16_t n = 1; n <= count; ++n) {
      // Each default directory takes a new number from the running counter, which goes to disk
      // once, after the loop.
      ++store.counters.directory_id_counter;
      write_directory(area, n,
                      default_directory(store.config, n, store.counters.directory_id_counter));
    }
    if (count > 0) save_counters(store);
    return;
  }
  // A list cut short (by a crash between rewriting it and saving the count, say) keeps the
  // directories it holds.
  const int16_t held = records_in(area.directories);
  if (held < count) {
    count = held;
    save_counters(store);
  }
  if (count < 0) {
    count = 0;
    save_counters(store);
  }
}

// The level test comes first and binds a sysop too; only the restriction letter is waived for one.
// A directory with restriction C is open to a caller whose restrictions contain C, compared
// case-sensitively.
bool can_access(const UserRecord& user, const DirRecord& dir) {
  if (user.security_level < dir.download_level) return false;
  if (is_sysop(user)) return true;
  const char restriction = dir.restriction[0];
  if (restriction == ' ') return true;
  return user.restrictions.trimmed().find(restriction) != std::string::npos;
}

// With directories 1, 3 and 4 accessible, visible 2 gives absolute 3, and visible -1 gives 4 and
// sets visible to 3. Visible 0 matches nothing.
int16_t select_directory(FileAreaStore& area, int16_t& visible, ListRepair* repair) {
  const int16_t count = area.store.counters.directory_count;
  int16_t seen = 0;
  int16_t chosen = 0;
  for (int16_t n = 1; n <= count; ++n) {
    if (!can_access(area.caller, read_directory(area, n))) continue;
    ++seen;
    // Without a break here, each accessible directory replaces the one before, leaving the last.
    if (visible < 0) {
      chosen = n;
    } else if (seen == visible) {
      chosen = n;
      break;
    }
  }
  if (visible < 0 && chosen > 0) visible = seen;
  if (chosen == 0) {
    area.current = 0;
    return 0;
  }
  // Choosing the current directory again keeps area.dir and the open list as they are, and leaves
  // repair untouched.
  if (chosen != area.current) {
    const ListRepair found = open_file_list(area, chosen);
    if (repair != nullptr) *repair = found;
  }
  return chosen;
}

// The inverse of select_directory: with 1, 3 and 4 accessible, absolute 3 gives 2 and absolute 2
// gives 0.
int16_t visible_number(FileAreaStore& area, int16_t absolute) {
  int16_t seen = 0;
  for (int16_t n = 1; n <= area.store.counters.directory_count; ++n) {
    const bool open = can_access(area.caller, read_directory(area, n));
    if (open) ++seen;
    if (n == absolute) return open ? seen : 0;
  }
  return 0;
}

void close_file_list(FileAreaStore& area) {
  area.list.close();
}

ListRepair open_file_list(FileAreaStore& area, int16_t absolute) {
  const StoreView& store = area.store;
  ListRepair told;
  area.current = absolute;
  area.dir = read_directory(area, absolute);
  DirRecord& dir = area.dir;
  area.list.close();
  bool repaired = false;
  const std::string title = dir.title_file.trimmed();
  // "C:\LISTS\DIR.7" becomes "DIR.7". A title ending in a separator becomes empty and gets a fresh
  // name below.
  const size_t slash = title.find_last_of("\\/:");
  if (slash != std::string::npos) {
    dir.title_file = title.substr(slash + 1);
    repaired = true;
  }
  if (!usable_title(dir.title_file.trimmed())) {
    // A blank, "." or ".." list name would open the file directory itself, or nothing: the
    // directory gets a list name of its own that no other directory has had.
    ++store.counters.directory_id_counter;
    // Saved before the name is used, so a crash can waste a number but not hand it out twice.
    save_counters(store);
    dir.title_file = "DIR." + std::to_string(store.counters.directory_id_counter);
    told.renamed = true;
    repaired = true;
  }
  if (dir.file_count < 0) {
    dir.file_count = 0;
    repaired = true;
  }
  // Opened only now, because the path depends on the repaired title.
  area.list = RecordFile<FileRecord>(store.dos, list_path(store.config, dir));
  const int16_t held = records_in(area.list);
  if (held < dir.file_count) {
    told.mismatch = true;
    dir.file_count = held;
    repaired = true;
  }
  if (repaired) write_directory(area, absolute, dir);
  return told;
}

int16_t find_file(FileAreaStore& area, std::string& pattern, int16_t first, bool allow_partial,
                  bool numbers) {
  const int16_t count = area.dir.file_count;
  // A short pattern that begins with a number other than 0 ("3", "12a", "-1") is a record
  // number, never part of a name.
  const int32_t n = pattern.size() <= 3 ? leading_number(pattern) : 0;
  if (numbers && n != 0) {
    // A number is refused in an exact search, so "12" does not go on to be compared with file
    // names.
    if (!allow_partial) return 0;
    if (n < 1 || n > count) return 0;
    // An empty pattern finds nothing, so a caller repeating the search with it stops after this
    // one record.
    pattern.clear();
    return static_cast<int16_t>(n);
  }
  // To continue a search, pass the last hit plus one. Names are compared byte for byte, so the
  // pattern must already be in lower case, as the names are stored.
  const int16_t from = std::max<int16_t>(first, 1);
  if (pattern.empty() || from > count) return 0;
  // The names alone, in one read.
  const auto names = area.list.read_fields(from, count - from + 1, &FileRecord::file_name);
  for (size_t i = 0; i < names.size(); ++i) {
    const bool match = names[i].trimmed() == pattern ||
                       (allow_partial && names[i].view().find(pattern) != std::string_view::npos);
    if (match) return static_cast<int16_t>(from + static_cast<int16_t>(i));
  }
  return 0;
}

int16_t forwarding_directory(const FileAreaStore& area) {
  const int16_t forward = area.dir.forward_dir;
  if (forward >= 1 && forward <= area.store.counters.directory_count && forward != area.current)
    return forward;
  return 0;
}

// The marker outranks forwarding and holds for a sysop as well. Forwarding goes one step: the
// receiving directory's own forward_dir is not followed.
int16_t upload_target(const FileAreaStore& area, const FileRecord& file, bool forward_allowed) {
  if (file.description.view().find(kSysopOnlyMarker) != std::string_view::npos)
    return kSysopDirectory;
  const int16_t forward = forwarding_directory(area);
  if (forward_allowed && forward != 0 && !is_sysop(area.caller)) return forward;
  return area.current;
}

int16_t append_file(FileAreaStore& area, bool forward_allowed, const Uploader& uploader) {
  const StoreView& store = area.store;
  FileRecord& file = area.file;
  file.uploader = uploader.name + "  (#" + std::to_string(uploader.account) + ")";
  file.upload_date = DateStamp(uploader.clock).substr(0, 12);
  file.upload_stamp = upload_stamp(uploader.clock);
  // At the ceiling the serial stays put instead of wrapping to a negative number. It is saved
  // before the record is written, so a crash skips a serial rather than reusing it.
  if (store.counters.file_serial < INT32_MAX) ++store.counters.file_serial;
  file.serial = store.counters.file_serial;
  save_counters(store);
  file.download_count = 0;
  file.required_level = 0;
  file.point_value = 0;

  // The target must be chosen before the marker is blanked below, as upload_target looks for it in
  // the description.
  const int16_t target = upload_target(area, file, forward_allowed);
  std::string description = file.description.str();
  if (const size_t marker = description.find(kSysopOnlyMarker); marker != std::string::npos) {
    description[marker] = ' ';
    file.description = description;
  }

  // The record goes in first, beyond the count, and the count follows: a crash between the two
  // leaves the new file absent, never a stale record counted as a file.
  DirRecord target_dir = target == area.current ? area.dir : read_directory(area, target);
  RecordFile<FileRecord> other;
  RecordFile<FileRecord>* list = &area.list;
  if (target != area.current) {
    other = RecordFile<FileRecord>(store.dos, list_path(store.config, target_dir));
    list = &other;
  }
  // A count of 12 puts the file at record 13, overwriting any leftover record there; a negative
  // count is taken as 0.
  const int16_t position = static_cast<int16_t>(std::max<int>(target_dir.file_count, 0) + 1);
  list->write(position, file);
  target_dir.file_count = position;
  target_dir.newest_serial = file.serial;
  write_directory(area, target, target_dir);
  // Without this copy, area.dir would keep the old count, and a later save_directory would drop
  // the new file.
  if (target == area.current) area.dir = target_dir;
  return target;
}

void remove_file(FileAreaStore& area, int16_t k) {
  DirRecord& dir = area.dir;
  if (k < 1 || k > dir.file_count) return;
  // The list is rewritten whole without the record, then the count follows: a crash between
  // the two leaves a list one record short of its count, which the next open repairs.
  std::vector<FileRecord> kept = area.list.read_range(1, dir.file_count);
  if (static_cast<size_t>(k) > kept.size()) return;
  // Records count from 1 and the vector from 0. Later files move down one, so record numbers above
  // k that a caller holds are out of date.
  kept.erase(kept.begin() + (k - 1));
  // Recomputed because the removed file may have been the newest; an emptied list ends with 0.
  int32_t newest = 0;
  for (const FileRecord& file : kept)
    newest = std::max(newest, file.serial);
  area.list.replace_all(kept);
  --dir.file_count;
  dir.newest_serial = newest;
  write_directory(area, area.current, dir);
}

void count_up(int16_t& counter, int by) {
  counter = static_cast<int16_t>(std::clamp<int32_t>(counter + by, INT16_MIN, INT16_MAX));
}

void count_up(int32_t& counter, int64_t by) {
  // The sum is taken in 64 bits, so 2147483600 plus 100 is clamped to 2147483647 instead of
  // overflowing.
  counter = static_cast<int32_t>(std::clamp<int64_t>(counter + by, INT32_MIN, INT32_MAX));
}

// A price above 0 is charged as it stands, without the cap of 99, and a negative one makes the
// file free.
int16_t point_cost(const FileRecord& file, const DirRecord& dir, int64_t size) {
  if (file.point_value > 0) return file.point_value;
  if (file.point_value == 0 && dir.kb_per_point >= 1) {
    // At 50 KB per point, 120000 bytes are 117 whole KB, 117 / 50 is 2, and the cost is 3. The
    // added 1 makes even an empty file cost a point.
    return static_cast<int16_t>(std::min<int64_t>((size / 1024) / dir.kb_per_point + 1, 99));
  }
  return 0;
}

}  // namespace tw::store
