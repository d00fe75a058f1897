/*
 * Renames a sub's title file, deletes a whole sub, and clears leftover temporaries. The first two
 * change the table after the headers are read and before old files are deleted, so an interruption
 * leaves spare files rather than a record whose files are gone.
 */
#include "store/messages/sub_files.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "store/kit/record_file.h"
#include "store/messages/message_header.h"
#include "store/messages/open_sub.h"

namespace tw::store {

namespace {

// The whole file, or "" when it is missing.
std::string contents(platform::DosFileSystem& dos, const std::string& path) {
  // Empty and missing look alike here, and the callers treat both as no headers.
  if (dos.file_size(path) == 0) return {};
  platform::DosFile file = dos.open(path, platform::OpenMode::kInput);
  return file.read_at(0, static_cast<size_t>(file.length()));
}

}  // namespace

RenameResult rename_title_file(const StoreView& store, SubTable& table, int record,
                               std::string_view new_name) {
  platform::DosFileSystem& dos = store.dos;
  const std::string& directory = store.config.message_directory;
  const std::string to = directory + std::string(new_name);
  // Also stops a rename to the sub's present name while it holds headers; otherwise the final
  // delete would remove the file just written.
  if (!contents(dos, to).empty()) return RenameResult::kNameTaken;
  SubRecord sub = table.read(record);
  const std::string from = directory + usable_title_name(sub.title_file.trimmed());
  const std::string headers = contents(dos, from);
  if (!headers.empty()) dos.write_file_atomically(to, headers);
  sub.title_file = new_name;
  table.write(record, sub);
  if (!headers.empty()) dos.delete_if_present(from);
  return RenameResult::kDone;
}

void remove_sub(const StoreView& store, SubTable& table, int record) {
  std::vector<MessageHeader> headers;
  SubRecord sub;
  std::string title_path;
  {
    // The headers and record are copied out before the scope ends, because after the removal
    // `record` may number another sub.
    OpenSub open(store, table, record);
    headers = open.headers();
    sub = open.sub();
    title_path = store.config.message_directory + sub.title_file.trimmed();
    // An empty path marks unusable files: the record still goes, but no file is deleted.
    if (!open.usable()) title_path.clear();
  }
  table.remove(record);
  platform::DosFileSystem& dos = store.dos;
  if (title_path.empty()) return;
  for (const MessageHeader& h : headers)
    if (h.kept_in_file() && h.serial > 0) dos.delete_if_present(message_file_path(sub, h.serial));
  dos.delete_if_present(sub_text_path(sub));
  dos.delete_if_present(title_path);
}

void remove_stale_message_temporaries(const StoreView& store) {
  platform::DosFileSystem& dos = store.dos;
  std::set<std::string> directories{store.config.message_directory};
  const std::string subs = store.config.data_directory + "SUBDATA.@SC";
  if (dos.file_size(subs) > 0) {
    // Read directly, since constructing a SubTable can refill the file or lower the count.
    const RecordFile<SubRecord> table(dos, subs);
    for (const SubRecord& sub : table.read_range(1, std::max<int16_t>(store.counters.sub_count, 0)))
      if (sub.location.trimmed().size() >= 2) directories.insert(sub.location.trimmed());
  }
  // A location that names no directory has no temporaries to clear.
  for (const std::string& directory : directories)
    if (dos.try_resolve(directory)) (void)dos.remove_stale_temporaries(directory);
}

}  // namespace tw::store
