#pragma once
// The user file USERS.@SC (UserRecord, record n for account n) and its alphabetical index
// ALPHAUSR.@SC (IndexEntry), both record files of the board's shared files, opened again when
// they were closed. The index only speeds up finding a name: every answer is checked against the
// user file, so a stale, unsorted, short or garbled index can make a name not found, never give
// the wrong account; the start-up checks it (index_is_sound) and rebuilds one that fails.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_files.h"
#include "store/kit/record_file.h"
#include "store/system/file_name_table.h"
#include "store/users/index_record.h"
#include "store/users/user_record.h"

namespace tw::store {

// The user file and its index as the board keeps them open. A handle that is closed is opened
// again on its path from the file names.
struct UserFiles {
  platform::DosFileSystem& dos;
  const FileNameTable& files;
  RecordFile<UserRecord>& users;  // USERS.@SC
  RecordFile<IndexEntry>& alpha;  // ALPHAUSR.@SC
  int16_t user_count = 0;         // the counters' user count
};

// Whole records in the user file: its length / 1536, rounded down.
[[nodiscard]] int32_t user_records(const UserFiles& store);
// Index records: (file length + 1) / 33, since the last record's 33rd byte is never written.
[[nodiscard]] int32_t index_records(const UserFiles& store);
// The accounts in use: the user count, clipped to the records the user file holds whole; and
// whether a number names one of them.
[[nodiscard]] int32_t account_count(const UserFiles& store);
[[nodiscard]] bool is_account(const UserFiles& store, int32_t number);

// Whole-record transfers at (number - 1) * 1536, one positioned read or write each. A record
// beyond the end of the file (or cut short there) reads as NUL bytes; a number below 1 is a bad
// record number (63).
void read_user(const UserFiles& store, int number, UserRecord& record);
[[nodiscard]] UserRecord read_user(const UserFiles& store, int number);
void write_user(const UserFiles& store, int number, const UserRecord& record);

// Accounts first to last (clipped to the records the user file holds whole) in order, 256
// records to a read: visit gets each account's number and record.
void scan_users(const UserFiles& store, int32_t first, int32_t last,
                const std::function<void(int32_t number, const UserRecord& record)>& visit);
// The same, and change may alter each record; every group read is written back with one write.
void rewrite_users(const UserFiles& store, int32_t first, int32_t last,
                   const std::function<void(int32_t number, UserRecord& record)>& change);
// True when USERS.@SC holds no byte at all (a new user list, not one cut short).
[[nodiscard]] bool user_file_empty(const UserFiles& store);

// The name of an account (its first 30 bytes, trailing blanks removed); the empty text for 0
// and for numbers outside the user file.
[[nodiscard]] std::string user_name(const UserFiles& store, int number);

// The account whose name equals name (trailing blanks aside, compared over all 30 bytes), or
// 0: a binary search of the index whose candidate is then checked against the user file and
// the user count. index_reads, when given, counts the index records read.
[[nodiscard]] int16_t find_user(const UserFiles& store, std::string_view name,
                                int* index_reads = nullptr);

// Action 1 inserts the current user (its name and account number) in its alphabetical
// place, renaming every entry that still carries that account number to "*-*!"; it is used
// when more than one account exists and the name holds no '*'. Every other case rebuilds the
// index from the names of accounts 1 to the user count. Either way the index is rewritten
// whole and atomically, the 33rd bytes as blanks, and reopened.
void update_index(const UserFiles& store, int action, const IndexEntry& current);

// The start-up's cheap check of the index: its length is a whole number of entries (33 * N - 1
// or 33 * N bytes), it has an entry for every account up to the user count, its names are in
// order and every number lies within 1 .. the user count. Reads the index once, not the user
// file.
[[nodiscard]] bool index_is_sound(const UserFiles& store);

// The index records in order, many to a read, until visit returns false. reads, when given,
// counts the reads of the index file.
void scan_index(const UserFiles& store, const std::function<bool(const IndexEntry& entry)>& visit,
                int* reads = nullptr);

// The index order: by the 30 name bytes, compared as unsigned bytes; among equal names the one
// met first stays first.
void sort_index(std::vector<IndexEntry>& entries);

// The display form of a name: lower case, blanks around removed, the first character and every
// character after one whose code is 64 or below (other than an apostrophe) in capitals.
// "JOHN O'NEIL-SMITH" gives "John O'neil-Smith".
[[nodiscard]] std::string ProperCase(std::string_view text);

}  // namespace tw::store
