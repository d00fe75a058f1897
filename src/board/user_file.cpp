#include "board/user_file.h"

#include <algorithm>
#include <cstring>

#include "board/board.h"
#include "board/record_bytes.h"
#include "board/text_case.h"
#include "platform/core/runtime_error.h"
#include "platform/pc/pc.h"

namespace tw::board {
namespace {

using platform::DosFile;
using platform::OpenMode;

constexpr int64_t kUserLength = static_cast<int64_t>(UserRecord::kSize);
constexpr size_t kNameWidth = 30;
// Records are read this many at a time when the whole file is walked (the index rebuilt, the
// mailboxes looked through, all mail deleted).
constexpr int32_t kRecordsPerRead = 256;

DosFile& users_file(Board& board) {
  if (!board.open.users.is_open()) {
    board.open.users = board.pc.dos().open(board.files[FileNameTable::kUsers], OpenMode::kRandom,
                                           static_cast<int>(UserRecord::kSize));
  }
  return board.open.users;
}

DosFile& index_file(Board& board) {
  if (!board.open.alpha.is_open()) {
    board.open.alpha = board.pc.dos().open(board.files[FileNameTable::kAlphaIndex],
                                           OpenMode::kRandom, kIndexRecordLength);
  }
  return board.open.alpha;
}

int compare_names(const char* a, const char* b) {
  return std::memcmp(a, b, kNameWidth);
}

void check_number(int number) {
  if (number < 1) {
    throw platform::RuntimeError(platform::ErrorNumber::kBadRecordNumber,
                                 "bad record number " + std::to_string(number) + " in USERS.@SC");
  }
}

// Writes the index whole and atomically and opens it again.
void replace_index(Board& board, const std::vector<IndexEntry>& entries) {
  const std::string& path = board.files[FileNameTable::kAlphaIndex];
  board.open.alpha.close();
  board.pc.dos().write_file_atomically(path, encode_index(entries));
  board.open.alpha = board.pc.dos().open(path, OpenMode::kRandom, kIndexRecordLength);
}

std::vector<IndexEntry> entries_from_user_file(Board& board) {
  std::vector<IndexEntry> entries;
  entries.reserve(static_cast<size_t>(std::max<int32_t>(board.counters.user_count, 0)));
  scan_users(board, 1, board.counters.user_count, [&](int32_t number, std::string_view record) {
    IndexEntry entry;
    entry.name.assign_raw(record.data());
    entry.number = static_cast<int16_t>(number);
    entries.push_back(entry);
  });
  return entries;
}

// The records first to last of the user file, kRecordsPerRead at a time: the first number and the
// bytes of each group (whole records only).
template <typename Group>
void for_each_group(Board& board, int32_t first, int32_t last, Group group) {
  DosFile& users = users_file(board);
  last = std::min(last, static_cast<int32_t>(users.length() / kUserLength));
  for (int32_t from = std::max(first, 1); from <= last; from += kRecordsPerRead) {
    const int32_t n = std::min(kRecordsPerRead, last - from + 1);
    std::string bytes =
        users.read_at((from - 1) * kUserLength, static_cast<size_t>(n * kUserLength));
    bytes.resize(bytes.size() - bytes.size() % UserRecord::kSize);
    group(from, bytes);
  }
}

}  // namespace

int32_t user_records(Board& board) {
  return static_cast<int32_t>(users_file(board).length() / kUserLength);
}

int32_t index_records(Board& board) {
  return static_cast<int32_t>((index_file(board).length() + 1) / kIndexRecordLength);
}

void read_user(Board& board, int number, UserRecord& record) {
  check_number(number);
  std::string bytes = users_file(board).read_at((number - 1) * kUserLength, UserRecord::kSize);
  bytes.resize(UserRecord::kSize, '\0');
  record = UserRecord::decode(bytes);
}

UserRecord read_user(Board& board, int number) {
  UserRecord record;
  read_user(board, number, record);
  return record;
}

void write_user(Board& board, int number, const UserRecord& record) {
  check_number(number);
  users_file(board).write_at((number - 1) * kUserLength, record.encode());
}

void scan_users(Board& board, int32_t first, int32_t last,
                const std::function<void(int32_t number, std::string_view record)>& visit) {
  for_each_group(board, first, last, [&](int32_t from, const std::string& bytes) {
    for (size_t at = 0; at < bytes.size(); at += UserRecord::kSize)
      visit(from + static_cast<int32_t>(at / UserRecord::kSize),
            std::string_view(bytes).substr(at, UserRecord::kSize));
  });
}

void rewrite_users(Board& board, int32_t first, int32_t last,
                   const std::function<void(int32_t number, std::span<char> record)>& change) {
  for_each_group(board, first, last, [&](int32_t from, std::string& bytes) {
    for (size_t at = 0; at < bytes.size(); at += UserRecord::kSize)
      change(from + static_cast<int32_t>(at / UserRecord::kSize),
             std::span<char>(bytes.data() + at, UserRecord::kSize));
    if (!bytes.empty()) users_file(board).write_at((from - 1) * kUserLength, bytes);
  });
}

std::string user_name(Board& board, int number) {
  if (number < 1 || number > user_records(board)) return "";
  return rtrim(users_file(board).read_at((number - 1) * kUserLength, kNameWidth));
}

int16_t find_user(Board& board, std::string_view name, int* index_reads) {
  const std::string wanted = rtrim(name);
  if (wanted.size() > kNameWidth) return 0;
  const FixedText<kNameWidth> key(wanted);
  DosFile& index = index_file(board);
  const int32_t n = index_records(board);
  int32_t lo = 0;
  int32_t hi = n + 1;
  int32_t mid = n / 2;
  int32_t candidate = 0;
  if (mid == 0) {
    candidate = board.counters.user_count != 0 ? 1 : 0;
  } else {
    // lo < mid < hi holds at every read, and each round moves lo or hi to mid.
    for (;;) {
      const std::string record =
          index.read_at(static_cast<int64_t>(mid - 1) * kIndexRecordLength, kIndexRecordLength - 1);
      if (index_reads) ++*index_reads;
      if (record.size() < kIndexRecordLength - 1) break;
      const int order = compare_names(record.data(), key.data());
      if (order > 0) {
        hi = mid;
        mid = mid - (mid - lo) / 2;
      } else if (order == 0) {
        candidate = get_le16(record, kNameWidth);
        break;
      } else {
        lo = mid;
        mid = mid + (hi - mid) / 2;
      }
      if (mid == n + 1 || hi - lo == 1) {
        candidate = mid;
        break;
      }
    }
  }
  if (candidate < 1 || candidate > board.counters.user_count) return 0;
  if (user_name(board, candidate) != wanted) return 0;
  return static_cast<int16_t>(candidate);
}

void update_index(Board& board, int action) {
  const int16_t account = board.call.account_number;
  const bool insert = action == 1 && board.counters.user_count > 1 &&
                      board.user.name.view().find('*') == std::string_view::npos;
  if (!insert) {
    std::vector<IndexEntry> entries = entries_from_user_file(board);
    sort_index(entries);
    replace_index(board, entries);
    return;
  }
  DosFile& index = index_file(board);
  std::vector<IndexEntry> entries =
      decode_index(index.read_at(0, static_cast<size_t>(index.length())));
  for (IndexEntry& entry : entries) {
    if (entry.number == account) entry.name = "*-*!";
  }
  const auto place = std::find_if(entries.begin(), entries.end(), [&](const IndexEntry& e) {
    return compare_names(e.name.data(), board.user.name.data()) > 0;
  });
  entries.insert(place, IndexEntry{board.user.name, account});
  replace_index(board, entries);
}

void scan_index(Board& board, const std::function<bool(const IndexEntry& entry)>& visit,
                int* reads) {
  DosFile& index = index_file(board);
  const int32_t n = index_records(board);
  for (int32_t first = 0; first < n; first += kRecordsPerRead) {
    const int32_t count = std::min(kRecordsPerRead, n - first);
    const std::string bytes = index.read_at(static_cast<int64_t>(first) * kIndexRecordLength,
                                            static_cast<size_t>(count) * kIndexRecordLength - 1);
    if (reads) ++*reads;
    for (const IndexEntry& entry : decode_index(bytes))
      if (!visit(entry)) return;
  }
}

void sort_index(std::vector<IndexEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) {
    return compare_names(a.name.data(), b.name.data()) < 0;
  });
}

std::string encode_index(const std::vector<IndexEntry>& entries) {
  if (entries.empty()) return "";
  std::string bytes(entries.size() * kIndexRecordLength - 1, ' ');
  for (size_t k = 0; k < entries.size(); ++k) {
    const size_t at = k * kIndexRecordLength;
    std::memcpy(bytes.data() + at, entries[k].name.data(), kNameWidth);
    put_le16(bytes, at + kNameWidth, entries[k].number);
  }
  return bytes;
}

std::vector<IndexEntry> decode_index(std::string_view bytes) {
  const size_t n = (bytes.size() + 1) / kIndexRecordLength;
  std::vector<IndexEntry> entries(n);
  for (size_t k = 0; k < n; ++k) {
    const size_t at = k * kIndexRecordLength;
    entries[k].name.assign_raw(bytes.data() + at);
    entries[k].number = get_le16(bytes, at + kNameWidth);
  }
  return entries;
}

std::string ProperCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text)
    out += lcase_char(c);
  const size_t first = out.find_first_not_of(' ');
  // Text of blanks only ends here; the code below needs at least one character for out[0].
  if (first == std::string::npos) return "";
  out = out.substr(first, out.find_last_not_of(' ') - first + 1);
  out[0] = ucase_char(out[0]);
  for (size_t i = 1; i < out.size(); ++i) {
    // Without the unsigned cast, a byte above 127 could be negative and pass for a code of 64 or
    // below, putting a capital after an accented letter.
    const auto before = static_cast<unsigned char>(out[i - 1]);
    // Digits and punctuation also count as a word break: "3com" becomes "3Com".
    if (before <= 64 && before != '\'') out[i] = ucase_char(out[i]);
  }
  return out;
}

}  // namespace tw::board
