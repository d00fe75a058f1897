/*
 * Reads and writes the accounts and keeps the alphabetical index that finds them by name. The two
 * files are opened on first use through handles that the caller's UserFiles shares. Sorting,
 * searching, inserting and checking all order names with compare_names, and must go on doing so
 * for the binary search to work. The user file is the authority: find_user confirms a hit there,
 * and a rebuild takes its names from there, so a changed record has to be written before the index
 * is updated.
 */
#include "store/users/user_file.h"

#include <algorithm>
#include <cstring>

#include "store/kit/record_file.h"
#include "store/kit/text_case.h"

namespace tw::store {
namespace {

constexpr size_t kNameWidth = FixedText<30>::kWidth;
// User records are read this many at a time when the index is rebuilt, index entries this many
// when it is checked or walked: some 100 and 33 KB. Whole records go 256 at a time (some 400 KB)
// when every account is looked through (the mailboxes, deleting all mail).
constexpr int32_t kNamesPerRead = 64;
constexpr int32_t kEntriesPerRead = 1024;
constexpr int32_t kRecordsPerRead = 256;

// The store is const, but the handle it refers to is not: opening here opens it for whoever shares
// that handle.
RecordFile<UserRecord>& users_file(const UserFiles& store) {
  if (!store.users.is_open()) {
    store.users = RecordFile<UserRecord>(store.dos, store.files[FileNameTable::kUsers]);
  }
  return store.users;
}

RecordFile<IndexEntry>& index_file(const UserFiles& store) {
  if (!store.alpha.is_open()) {
    store.alpha = RecordFile<IndexEntry>(store.dos, store.files[FileNameTable::kAlphaIndex]);
  }
  return store.alpha;
}

// Compares the full field, padding included, as unsigned bytes, so bytes from 0x80 up sort after
// ASCII.
int compare_names(const FixedText<30>& a, const FixedText<30>& b) {
  return std::memcmp(a.data(), b.data(), kNameWidth);
}

std::vector<IndexEntry> entries_from_user_file(const UserFiles& store) {
  RecordFile<UserRecord>& users = users_file(store);
  const int32_t count = std::min<int32_t>(store.user_count, users.count());
  std::vector<IndexEntry> entries;
  // A negative count would become a huge size in the cast, hence the max.
  entries.reserve(static_cast<size_t>(std::max(count, 0)));
  // With 130 accounts the reads cover 1-64, 65-128 and 129-130. Only the name fields are fetched.
  for (int32_t first = 1; first <= count; first += kNamesPerRead) {
    const std::vector<FixedText<30>> names =
        users.read_fields(first, std::min(kNamesPerRead, count - first + 1), &UserRecord::name);
    for (size_t i = 0; i < names.size(); ++i)
      entries.push_back({names[i], static_cast<int16_t>(first + static_cast<int32_t>(i))});
  }
  return entries;
}

}  // namespace

int32_t user_records(const UserFiles& store) {
  return users_file(store).count();
}

int32_t index_records(const UserFiles& store) {
  return index_file(store).count();
}

int32_t account_count(const UserFiles& store) {
  // The smaller of the two, so a counter ahead of the file does not admit numbers without a
  // record.
  return std::min<int32_t>(store.user_count, user_records(store));
}

bool is_account(const UserFiles& store, int32_t number) {
  return number >= 1 && number <= account_count(store);
}

void read_user(const UserFiles& store, int number, UserRecord& record) {
  record = users_file(store).read(number);
}

UserRecord read_user(const UserFiles& store, int number) {
  return users_file(store).read(number);
}

void write_user(const UserFiles& store, int number, const UserRecord& record) {
  users_file(store).write(number, record);
}

void scan_users(const UserFiles& store, int32_t first, int32_t last,
                const std::function<void(int32_t number, const UserRecord& record)>& visit) {
  RecordFile<UserRecord>& users = users_file(store);
  // The range is narrowed to the records that exist; an empty or reversed one visits nothing.
  last = std::min(last, users.count());
  for (int32_t from = std::max(first, 1); from <= last; from += kRecordsPerRead) {
    // A piece is read before its first visit, so changes that visit makes to the file within that
    // piece are not seen in this scan.
    const std::vector<UserRecord> records =
        users.read_range(from, std::min(kRecordsPerRead, last - from + 1));
    for (size_t i = 0; i < records.size(); ++i)
      visit(from + static_cast<int32_t>(i), records[i]);
  }
}

void rewrite_users(const UserFiles& store, int32_t first, int32_t last,
                   const std::function<void(int32_t number, UserRecord& record)>& change) {
  RecordFile<UserRecord>& users = users_file(store);
  last = std::min(last, users.count());
  for (int32_t from = std::max(first, 1); from <= last; from += kRecordsPerRead) {
    std::vector<UserRecord> records =
        users.read_range(from, std::min(kRecordsPerRead, last - from + 1));
    for (size_t i = 0; i < records.size(); ++i)
      change(from + static_cast<int32_t>(i), records[i]);
    // The whole piece goes back, changed or not. Anything change itself wrote to these records on
    // disk is overwritten, and an exception from change leaves earlier pieces already written.
    users.write_range(from, records);
  }
}

bool user_file_empty(const UserFiles& store) {
  return users_file(store).length() == 0;
}

std::string user_name(const UserFiles& store, int number) {
  RecordFile<UserRecord>& users = users_file(store);
  if (!users.contains(number)) return "";
  return users.read_field(number, &UserRecord::name).trimmed();
}

int16_t find_user(const UserFiles& store, std::string_view name, int* index_reads) {
  const std::string wanted = rtrim(name);
  // A name wider than the field cannot be on file.
  if (wanted.size() > kNameWidth) return 0;
  const FixedText<kNameWidth> key(wanted);
  RecordFile<IndexEntry>& index = index_file(store);
  const int32_t n = index.count();
  int32_t lo = 0;
  // lo and hi are exclusive bounds, one below the first entry and one above the last.
  int32_t hi = n + 1;
  int32_t mid = n / 2;
  int32_t candidate = 0;
  if (mid == 0) {
    // An index of no or one entry is not read at all; account 1 is tried and the name check below
    // decides.
    candidate = store.user_count != 0 ? 1 : 0;
  } else {
    // lo < mid < hi holds at every read, and each round moves lo or hi to mid.
    for (;;) {
      const IndexEntry entry = index.read(mid);
      if (index_reads) ++*index_reads;
      const int order = compare_names(entry.name, key);
      if (order > 0) {
        hi = mid;
        // With five entries and a name that falls between entries 2 and 3, mid goes 2, 4, 3, and
        // the search ends with lo 2 and hi 3.
        mid = mid - (mid - lo) / 2;
      } else if (order == 0) {
        candidate = entry.number;
        break;
      } else {
        lo = mid;
        mid = mid + (hi - mid) / 2;
      }
      if (mid == n + 1 || hi - lo == 1) {
        // A search that ends here found no equal name. The candidate is merely a position, which
        // the checks below must still confirm as an account.
        candidate = mid;
        break;
      }
    }
  }
  if (candidate < 1 || candidate > store.user_count) return 0;
  // The record has the last word, so an index entry that lags behind the user file gives 0 instead
  // of another user's account.
  if (user_name(store, candidate) != wanted) return 0;
  return static_cast<int16_t>(candidate);
}

void update_index(const UserFiles& store, int action, const IndexEntry& current) {
  const int16_t account = current.number;
  // Action 1 inserts a single entry, but a list of at most one user or a name containing an
  // asterisk takes the full rebuild, as does every other action.
  const bool insert = action == 1 && store.user_count > 1 &&
                      current.name.view().find('*') == std::string_view::npos;
  if (!insert) {
    // current plays no part on this path; the names come from the user file.
    std::vector<IndexEntry> entries = entries_from_user_file(store);
    sort_index(entries);
    index_file(store).replace_all(entries);
    return;
  }
  RecordFile<IndexEntry>& index = index_file(store);
  std::vector<IndexEntry> entries = index.read_all();
  for (IndexEntry& entry : entries) {
    if (entry.number == account) entry.name = "*-*!";
  }
  // The first entry that sorts after the new name, so the new one lands behind any equal names, or
  // at the end if none is greater.
  const auto place = std::find_if(entries.begin(), entries.end(), [&](const IndexEntry& e) {
    return compare_names(e.name, current.name) > 0;
  });
  entries.insert(place, current);
  index.replace_all(entries);
}

bool index_is_sound(const UserFiles& store) {
  RecordFile<IndexEntry>& index = index_file(store);
  const int64_t length = index.length();
  const auto size = static_cast<int64_t>(kRecordSize<IndexEntry>);
  // Three entries take 99 bytes, or 98 when the last byte was never written; 97 or 100 is refused.
  if (length % size != 0 && length % size != size - 1) return false;
  const int32_t entries = index.count();
  const int16_t accounts = store.user_count;
  // More entries than accounts are allowed, fewer are not.
  if (entries < accounts) return false;
  // In pieces, so that a full index costs no more memory than a small one.
  FixedText<30> last_name(std::string(kNameWidth, '\0'));
  // last_name starts as zero bytes, the lowest possible value, so the first entry cannot fail. It
  // outlives each piece, so the order is checked across the joins too.
  for (int32_t first = 1; first <= entries; first += kEntriesPerRead) {
    for (const IndexEntry& entry : index.read_range(first, kEntriesPerRead)) {
      if (entry.number < 1 || entry.number > accounts) return false;
      // Equal neighbours pass; only a step downwards fails.
      if (compare_names(last_name, entry.name) > 0) return false;
      last_name = entry.name;
    }
  }
  return true;
}

void scan_index(const UserFiles& store, const std::function<bool(const IndexEntry& entry)>& visit,
                int* reads) {
  RecordFile<IndexEntry>& index = index_file(store);
  const int32_t n = index.count();
  for (int32_t first = 1; first <= n; first += kEntriesPerRead) {
    const std::vector<IndexEntry> entries = index.read_range(first, kEntriesPerRead);
    // Counts pieces of up to 1024 entries, whereas find_user counts single entries.
    if (reads) ++*reads;
    for (const IndexEntry& entry : entries)
      if (!visit(entry)) return;
  }
}

void sort_index(std::vector<IndexEntry>& entries) {
  // Stable, so equal names keep the order they came in, which in a rebuild is that of the account
  // numbers.
  std::stable_sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) {
    return compare_names(a.name, b.name) < 0;
  });
}

std::string ProperCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text)
    out += lcase_char(c);
  const size_t first = out.find_first_not_of(' ');
  // Text that is empty or all blanks ends here, so out[0] below exists.
  if (first == std::string::npos) return "";
  out = out.substr(first, out.find_last_not_of(' ') - first + 1);
  out[0] = ucase_char(out[0]);
  for (size_t i = 1; i < out.size(); ++i) {
    const auto before = static_cast<unsigned char>(out[i - 1]);
    // Any byte up to '@' other than an apostrophe starts a new word, digits included: "JOHN
    // O'NEIL-SMITH" becomes "John O'neil-Smith" and "3RD" becomes "3Rd". The unsigned cast keeps
    // bytes from 0x80 up from passing as small values.
    if (before <= 64 && before != '\'') out[i] = ucase_char(out[i]);
  }
  return out;
}

}  // namespace tw::store
