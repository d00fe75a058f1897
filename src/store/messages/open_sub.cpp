#include "store/messages/open_sub.h"

#include <algorithm>
#include <set>

#include "platform/core/runtime_error.h"
#include "platform/dos/dos_path.h"
#include "store/kit/slot_file.h"
#include "store/messages/message_text.h"
#include "store/system/counters_file.h"

namespace tw::store {

namespace {

constexpr int16_t kLeastLimit = 2;
constexpr int16_t kMostLimit = 500;
// M<serial> stays an 8.3 name.
constexpr int32_t kLastSerial = 9'999'999;

// The slot a header's text lies in, or 0 for a header kept in a file or naming no slot.
int32_t slot_of_header(const MessageHeader& h) {
  return h.kept_in_file() ? 0 : slot_of(h.position);
}

}  // namespace

std::string usable_title_name(std::string_view stored) {
  const std::string name = rtrim(platform::dos_name::file_part(stored));
  if (!platform::dos_name::is_valid_83(name) || platform::dos_name::is_device(name)) return {};
  return name;
}

OpenSub::OpenSub(const StoreView& store, SubTable& table, int record)
    : store_(store), table_(table), record_(record), sub_(table.read(record)) {
  bool rewrite = false;
  // Only a file name of the message directory: a path or a name that is no 8.3 name would
  // reach outside it, or fail to open.
  const std::string stored = sub_.title_file.trimmed();
  std::string name = usable_title_name(stored);
  if (name.empty()) name = "TTL." + std::to_string(sub_.abs_number);
  if (name != stored) {
    sub_.title_file = name;
    repair_.title_name = true;
    rewrite = true;
  }
  if (sub_.location.trimmed().size() < 2) sub_.location = store_.config.message_directory;
  title_path_ = store_.config.message_directory + name;
  open_files();

  if (usable()) {
    const int64_t held = titles_.count();
    if (sub_.message_count < 0 || held < sub_.message_count) {
      sub_.message_count = static_cast<int16_t>(std::clamp<int64_t>(held, 0, INT16_MAX));
      repair_.count = true;
      rewrite = true;
    }
    const int32_t newest = count() > 0 ? header(count()).serial : 0;
    if (sub_.highest_serial != newest) {
      sub_.highest_serial = newest;
      repair_.highest_serial = true;
      rewrite = true;
    }
  }
  if (rewrite) save_record();
}

void OpenSub::open_files() {
  platform::DosFileSystem& dos = store_.dos;
  try {
    titles_ = RecordFile<MessageHeader>(dos, title_path_);
    texts_ = dos.open(sub_text_path(sub_), platform::OpenMode::kBinary);
  } catch (const platform::RuntimeError&) {
    close();
    repair_.unusable = true;
  }
}

void OpenSub::close() {
  titles_.close();
  texts_.close();
}

void OpenSub::save_record() {
  table_.write(record_, sub_);
}

int16_t OpenSub::limit() const {
  return std::clamp(sub_.max_messages, kLeastLimit, kMostLimit);
}

MessageHeader OpenSub::header(int i) const {
  // Opening made sure the file holds the count's headers; a header it lacks reads as NULs.
  if (!usable() || i < 1 || i > count()) return MessageHeader{};
  return titles_.read(i);
}

std::vector<MessageHeader> OpenSub::headers() const {
  if (!usable() || count() <= 0) return {};
  return titles_.read_range(1, count());
}

int OpenSub::index_of(int32_t serial) const {
  const std::vector<MessageHeader> all = headers();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].serial == serial) return static_cast<int>(i) + 1;
  return 0;
}

int OpenSub::first_above(int32_t mark) const {
  int low = 1;
  int high = count();
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    if (header(middle).serial > mark) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return low <= count() ? low : 0;
}

StoredText OpenSub::text(const MessageHeader& h) const {
  StoredText found;
  found.in_file = h.kept_in_file();
  if (!usable()) return found;
  if (found.in_file) {
    if (h.serial <= 0 || h.is_voting_topic()) return found;
    found.path = message_file_path(sub_, h.serial);
    platform::DosFileSystem& dos = store_.dos;
    if (dos.file_size(found.path) == 0) {
      found.state = StoredText::State::kMissingFile;
      return found;
    }
    platform::DosFile file = dos.open(found.path, platform::OpenMode::kInput);
    found.bytes = file.read_at(0, static_cast<size_t>(file.length()));
    found.state = StoredText::State::kFound;
    return found;
  }
  const SlotFile slots(texts_);
  const std::optional<std::string> block = slots.read_block(slot_of_header(h));
  if (!block) return found;
  found.bytes = *block;
  found.state = StoredText::State::kFound;
  return found;
}

void OpenSub::write_file(const std::string& path, std::string_view text) {
  store_.dos.write_file_atomically(path, as_file_text(text));
}

int32_t OpenSub::allocate_slot(const std::vector<MessageHeader>& headers) {
  SlotFile slots(texts_);
  if (headers.empty()) {
    // No header lists anything: a fresh map, whatever the file held.
    slots.write_fresh_map();
    return 1;
  }
  std::set<int32_t> listed;
  for (const MessageHeader& h : headers)
    if (const int32_t slot = slot_of_header(h)) listed.insert(slot);
  const SlotMap map = slots.read_map();
  const std::string& marks = map.bytes();
  for (size_t at = marks.find('0'); at != std::string::npos; at = marks.find('0', at + 1))
    if (!listed.contains(static_cast<int32_t>(at) + 1)) return static_cast<int32_t>(at) + 1;
  // Every slot marked: some were left marked by a crash or a damaged map. The headers say
  // which are in use; the map is written again from them.
  SlotMap rebuilt;
  for (const int32_t slot : listed)
    rebuilt.set(slot, true);
  slots.write_map(rebuilt);
  return rebuilt.first_free();
}

void OpenSub::rewrite_headers(const std::vector<MessageHeader>& all) {
  titles_.replace_all(all);
}

void OpenSub::release(const MessageHeader& gone, const std::vector<MessageHeader>& remaining) {
  if (gone.kept_in_file()) {
    if (gone.serial > 0) store_.dos.delete_if_present(message_file_path(sub_, gone.serial));
    return;
  }
  const int32_t slot = slot_of_header(gone);
  if (slot == 0) return;
  for (const MessageHeader& h : remaining)
    if (slot_of_header(h) == slot) return;
  SlotFile(texts_).mark(slot, false);
}

std::optional<Posted> OpenSub::post(const NewMessage& message, const Author& author) {
  if (!usable()) return std::nullopt;
  const bool to_file =
      (message.in_file || message.text.size() > kTextBlockSize) && message.kind != kVotingTopic;
  if (message.kind == kVotingTopic && message.text.size() > kTextBlockSize) return std::nullopt;
  SystemCounters& counters = store_.counters;
  if (counters.message_serial >= kLastSerial) return std::nullopt;
  std::vector<MessageHeader> all = headers();
  const bool full = count() >= limit();

  // The serial is saved before anything names it, so it is never handed out twice.
  const int32_t serial = counters.message_serial + 1;
  counters.message_serial = serial;
  save_counters(store_);

  MessageHeader h;
  h.title = message.title;
  h.author = author.name;
  h.author_number = author.number;
  h.anonymous = message.anonymous ? 1 : 0;
  h.line_count = message.line_count;
  h.kind = message.kind;
  h.serial = serial;
  if (to_file) {
    write_file(message_file_path(sub_, serial), message.text);
    h.in_file = 1;
    h.position = 0;
  } else {
    const int32_t slot = allocate_slot(all);
    SlotFile slots(texts_);
    if (slot == 0 || !slots.write_block(slot, message.text)) return std::nullopt;
    slots.mark(slot, true);
    h.position = slot_position(slot);
  }

  Posted posted{serial, false};
  sub_.highest_serial = serial;
  if (full && all.size() >= 2) {
    // The count stays, so the record goes first: a crash before the rewrite leaves it naming a
    // serial no header has yet (the newscan looks in vain and the opening lowers it), never
    // one below the newest header, which would hide that message from every newscan.
    save_record();
    // One rewrite takes out message 2 and adds the new one: a crash leaves either sub whole.
    const MessageHeader purged = all[1];
    all.erase(all.begin() + 1);
    all.push_back(h);
    rewrite_headers(all);
    posted.purged = true;
    release(purged, all);
  } else {
    // The header goes past the count first (where it is ignored), then the record counts it.
    titles_.write(count() + 1, h);
    ++sub_.message_count;
    save_record();
  }
  return posted;
}

void OpenSub::kill(int i) {
  std::vector<MessageHeader> all = headers();
  if (i < 1 || i > static_cast<int>(all.size())) return;
  const MessageHeader gone = all[static_cast<size_t>(i - 1)];
  all.erase(all.begin() + (i - 1));
  rewrite_headers(all);
  sub_.message_count = static_cast<int16_t>(all.size());
  sub_.highest_serial = all.empty() ? 0 : all.back().serial;
  save_record();
  release(gone, all);
}

bool OpenSub::replace_text(int i, std::string_view text) {
  if (!usable() || i < 1 || i > count()) return false;
  MessageHeader h = header(i);
  if (h.kept_in_file()) {
    if (h.serial <= 0) return false;
    write_file(message_file_path(sub_, h.serial), text);
    return true;
  }
  const int32_t slot = slot_of_header(h);
  if (slot == 0) return false;
  SlotFile slots(texts_);
  if (slots.write_block(slot, text)) return true;
  // Longer than a block: the text moves to a file of its own, then the header follows it, and
  // the slot is given up last.
  if (h.serial <= 0 || h.is_voting_topic()) return false;
  write_file(message_file_path(sub_, h.serial), text);
  const MessageHeader in_slot = h;
  h.in_file = 1;
  h.position = 0;
  titles_.write(i, h);
  std::vector<MessageHeader> all = headers();
  release(in_slot, all);
  return true;
}

bool OpenSub::write_block(int i, std::string_view block) {
  if (!usable() || i < 1 || i > count()) return false;
  const int32_t slot = slot_of_header(header(i));
  return slot != 0 && SlotFile(texts_).write_block(slot, block);
}

}  // namespace tw::store
