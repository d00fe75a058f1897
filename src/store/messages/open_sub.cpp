#include "store/messages/open_sub.h"

#include <algorithm>
#include <deque>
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

std::vector<StoredText> OpenSub::texts(std::span<const MessageHeader> headers) const {
  std::vector<StoredText> found(headers.size());
  std::vector<int32_t> slots;
  std::vector<size_t> in_slots;
  for (size_t i = 0; i < headers.size(); ++i) {
    if (!usable() || headers[i].kept_in_file()) {
      found[i] = text(headers[i]);
    } else {
      slots.push_back(slot_of_header(headers[i]));
      in_slots.push_back(i);
    }
  }
  if (slots.empty()) return found;
  std::vector<std::optional<std::string>> blocks = SlotFile(texts_).read_blocks(slots);
  for (size_t k = 0; k < in_slots.size(); ++k) {
    if (!blocks[k]) continue;
    StoredText& t = found[in_slots[k]];
    t.bytes = std::move(*blocks[k]);
    t.state = StoredText::State::kFound;
  }
  return found;
}

void OpenSub::write_file(const std::string& path, std::string_view text) {
  store_.dos.write_file_atomically(path, as_file_text(text));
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
  const Posting one[] = {{message, author}};
  const std::optional<std::vector<Posted>> posted = post_all(one);
  if (!posted || posted->empty()) return std::nullopt;
  return posted->front();
}

std::vector<bool> OpenSub::kept_of_batch(size_t n) const {
  // post_all's purges on positions alone: -1 for a message held before, i for batch message i.
  std::deque<int64_t> entries(static_cast<size_t>(std::max<int16_t>(count(), 0)), -1);
  std::vector<bool> kept(n, false);
  for (size_t i = 0; i < n; ++i) {
    if (entries.size() >= static_cast<size_t>(limit()) && entries.size() >= 2)
      entries.erase(entries.begin() + 1);
    entries.push_back(static_cast<int64_t>(i));
  }
  for (const int64_t e : entries)
    if (e >= 0) kept[static_cast<size_t>(e)] = true;
  return kept;
}

std::optional<std::vector<Posted>> OpenSub::post_all(std::span<const Posting> batch) {
  if (!usable()) return std::nullopt;
  for (const Posting& p : batch)
    if (p.message.kind == kVotingTopic && p.message.text.size() > kTextBlockSize)
      return std::nullopt;
  std::vector<Posted> posted;
  if (batch.empty()) return posted;
  SystemCounters& counters = store_.counters;
  const auto n = static_cast<int32_t>(batch.size());
  if (counters.message_serial > kLastSerial - n) return std::nullopt;
  const std::vector<MessageHeader> before = headers();

  // The serials are saved before anything names them, so none is ever handed out twice.
  const int32_t first = counters.message_serial + 1;
  counters.message_serial += n;
  save_counters(store_);

  // The headers as one post after another leaves them: in a full sub each new message purges
  // message 2 (message 1 stays until it is killed), which may be one of the batch itself. The
  // purges are worked out on positions (a deque: each takes out the second, which moves one
  // position, not the rest), and only the headers that stay are made.
  struct Entry {
    MessageHeader header;
    int batch_index = -1;  // -1: a header the sub held before
  };
  std::deque<int64_t> order;  // k >= 0: batch message k; -1 - k: header k held before
  for (size_t k = 0; k < before.size(); ++k)
    order.push_back(-1 - static_cast<int64_t>(k));
  std::vector<MessageHeader> purged;
  posted.reserve(batch.size());
  for (int i = 0; i < n; ++i) {
    posted.push_back({first + i, false});
    if (order.size() >= static_cast<size_t>(limit()) && order.size() >= 2) {
      if (order[1] < 0) purged.push_back(before[static_cast<size_t>(-1 - order[1])]);
      order.erase(order.begin() + 1);
      posted.back().purged = true;
    }
    order.push_back(i);
  }
  std::vector<Entry> entries;
  entries.reserve(order.size());
  for (const int64_t o : order) {
    if (o < 0) {
      entries.push_back({before[static_cast<size_t>(-1 - o)], -1});
      continue;
    }
    const Posting& p = batch[static_cast<size_t>(o)];
    MessageHeader h;
    h.title = p.message.title;
    h.author = p.author.name;
    h.author_number = p.author.number;
    h.anonymous = p.message.anonymous ? 1 : 0;
    h.line_count = p.message.line_count;
    h.kind = p.message.kind;
    h.serial = first + static_cast<int32_t>(o);
    entries.push_back({h, static_cast<int>(o)});
  }

  // The texts of the new messages that stay go where no header points: a file of their own, or
  // a slot that neither the old headers nor another new one lists. The map is written once,
  // after the blocks.
  SlotFile slots(texts_);
  SlotMap map = before.empty() ? SlotMap() : slots.read_map();
  std::set<int32_t> listed;
  for (const MessageHeader& h : before)
    if (const int32_t slot = slot_of_header(h)) listed.insert(slot);
  int32_t next_free = 1;
  bool rebuilt = false;
  const auto take_slot = [&]() -> int32_t {
    for (;;) {
      for (; next_free <= kSlotCount; ++next_free)
        if (map.is_free(next_free) && !listed.contains(next_free)) return next_free++;
      if (rebuilt) return 0;
      // Every slot marked: some were left marked by a crash or a damaged map. The headers say
      // which are in use.
      SlotMap fresh;
      for (const int32_t slot : listed)
        fresh.set(slot, true);
      map = fresh;
      rebuilt = true;
      next_free = 1;
    }
  };
  bool map_changed = before.empty();
  // Blocks for neighbouring slots go out in one write. They all land before the map and the
  // headers name them, so a crash among them leaves only blocks nothing points to.
  int32_t run_first = 0;
  std::vector<std::string_view> run;
  const auto flush_run = [&] {
    const bool written = slots.write_blocks(run_first, run);
    run.clear();
    return written;
  };
  for (Entry& e : entries) {
    if (e.batch_index < 0) continue;
    const NewMessage& m = batch[static_cast<size_t>(e.batch_index)].message;
    const bool to_file = (m.in_file || m.text.size() > kTextBlockSize) && m.kind != kVotingTopic;
    if (to_file) {
      write_file(message_file_path(sub_, e.header.serial), m.text);
      e.header.in_file = 1;
      e.header.position = 0;
      continue;
    }
    const int32_t slot = take_slot();
    if (slot == 0 || m.text.size() > kTextBlockSize) return std::nullopt;
    if (!run.empty() && slot != run_first + static_cast<int32_t>(run.size()) && !flush_run())
      return std::nullopt;
    if (run.empty()) run_first = slot;
    run.push_back(m.text);
    listed.insert(slot);
    map.set(slot, true);
    map_changed = true;
    e.header.position = slot_position(slot);
  }
  if (!flush_run()) return std::nullopt;
  if (map_changed) slots.write_map(map);

  std::vector<MessageHeader> after;
  after.reserve(entries.size());
  for (const Entry& e : entries)
    after.push_back(e.header);
  const bool any_purge =
      std::any_of(posted.begin(), posted.end(), [](const Posted& p) { return p.purged; });
  sub_.highest_serial = after.back().serial;
  if (any_purge) {
    // The record goes first, counting no more headers than either file holds: a crash before
    // the rewrite leaves it naming a serial no header has yet (the newscan looks in vain and the
    // opening lowers it), never one below the newest header, which would hide that message from
    // every newscan. One rewrite then takes out the purged and adds the new: a crash leaves
    // either sub whole.
    const auto final_count = static_cast<int16_t>(after.size());
    sub_.message_count = std::min(sub_.message_count, final_count);
    save_record();
    rewrite_headers(after);
    if (sub_.message_count != final_count) {
      sub_.message_count = final_count;
      save_record();
    }
    // What the purged held is given up once no header lists it: their files, and their slots in
    // one write of the map (not a byte each).
    std::set<int32_t> still;
    for (const MessageHeader& h : after)
      if (const int32_t slot = slot_of_header(h)) still.insert(slot);
    bool freed = false;
    for (const MessageHeader& gone : purged) {
      const int32_t slot = slot_of_header(gone);
      if (gone.kept_in_file() || slot == 0) {
        release(gone, after);
      } else if (!still.contains(slot)) {
        map.set(slot, false);
        freed = true;
      }
    }
    if (freed) slots.write_map(map);
  } else {
    // The headers go past the count first (where they are ignored), then the record counts them.
    std::vector<MessageHeader> added(after.begin() + static_cast<ptrdiff_t>(before.size()),
                                     after.end());
    titles_.write_range(count() + 1, added);
    sub_.message_count = static_cast<int16_t>(after.size());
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
