#include "msgbase/store/sub_table.h"

#include <algorithm>

#include "board/board.h"
#include "board/counters_file.h"
#include "platform/pc/pc.h"

namespace tw::msgbase {

namespace {
constexpr int64_t kRecord = static_cast<int64_t>(SubRecord::kSize);
}

SubTable::SubTable(board::Board& board)
    : board_(board), path_(board.config.data_directory + "SUBDATA.@SC") {
  reopen();
  board::SystemCounters& counters = board_.counters;
  const int64_t records = file_.length() / kRecord;
  if (records < 1 && counters.sub_count > 0) {
    // New subs for the whole count, their absolute numbers saved before any is written.
    std::string bytes;
    for (int n = 1; n <= counters.sub_count; ++n) {
      ++counters.sub_id_counter;
      bytes += new_sub_record(counters.sub_id_counter, board_.config.message_directory).encode();
    }
    board::save_counters(board_);
    rewrite(bytes);
    repair_.filled = true;
  } else if (records < counters.sub_count) {
    counters.sub_count = static_cast<int16_t>(records);
    board::save_counters(board_);
    repair_.lowered = true;
  }
}

void SubTable::reopen() {
  file_.close();
  file_ = board_.pc.dos().open(path_, platform::OpenMode::kRandom, static_cast<int>(kRecord));
}

void SubTable::rewrite(const std::string& bytes) {
  file_.close();
  board_.pc.dos().write_file_atomically(path_, bytes);
  reopen();
}

int16_t SubTable::total() const {
  return std::max<int16_t>(board_.counters.sub_count, 0);
}

SubRecord SubTable::read(int record) const {
  const std::string bytes =
      record >= 1 ? file_.read_at((record - 1) * kRecord, SubRecord::kSize) : std::string();
  if (bytes.size() != SubRecord::kSize) return new_sub_record(0, board_.config.message_directory);
  return SubRecord::decode(bytes);
}

std::vector<SubRecord> SubTable::read_all() const {
  const std::string bytes = file_.read_at(0, static_cast<size_t>(total()) * SubRecord::kSize);
  std::vector<SubRecord> subs;
  subs.reserve(static_cast<size_t>(total()));
  for (size_t at = 0; at + SubRecord::kSize <= bytes.size(); at += SubRecord::kSize)
    subs.push_back(SubRecord::decode(std::string_view(bytes).substr(at, SubRecord::kSize)));
  while (subs.size() < static_cast<size_t>(total()))
    subs.push_back(read(0));
  return subs;
}

void SubTable::write(int record, const SubRecord& sub) {
  if (record < 1) return;
  file_.write_at((record - 1) * kRecord, sub.encode());
}

int SubTable::insert_after(int after) {
  board::SystemCounters& counters = board_.counters;
  if (counters.sub_id_counter >= kLastAbsNumber || counters.sub_count >= kLastAbsNumber) return 0;
  const int total_before = total();
  after = std::clamp(after, 0, total_before);
  ++counters.sub_id_counter;
  board::save_counters(board_);
  // Past the count first (nothing reads it there), then counted as the last sub, then moved to
  // its place: a crash between two steps leaves the new sub absent, or last.
  const int last = total_before + 1;
  write(last, new_sub_record(counters.sub_id_counter, board_.config.message_directory));
  counters.sub_count = static_cast<int16_t>(last);
  board::save_counters(board_);
  if (after + 1 != last) move_record(last, after + 1);
  return after + 1;
}

void SubTable::remove(int record) {
  const int n = total();
  if (record < 1 || record > n) return;
  // To the end first, where it is still counted; then out of the count. A crash between the
  // two leaves the sub in the table, only in another place.
  if (record != n) move_record(record, n);
  --board_.counters.sub_count;
  board::save_counters(board_);
}

void SubTable::move_record(int from, int to) {
  std::string bytes = file_.read_at(0, static_cast<size_t>(file_.length()));
  const auto at = [](int n) { return static_cast<size_t>(n - 1) * SubRecord::kSize; };
  const size_t records = bytes.size() / SubRecord::kSize;
  if (from < 1 || to < 1 || static_cast<size_t>(std::max(from, to)) > records) return;
  const std::string moving = bytes.substr(at(from), SubRecord::kSize);
  bytes.erase(at(from), SubRecord::kSize);
  bytes.insert(at(to), moving);
  rewrite(bytes);
}

}  // namespace tw::msgbase
