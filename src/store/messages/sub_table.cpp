#include "store/messages/sub_table.h"

#include <algorithm>

#include "store/system/counters_file.h"

namespace tw::store {

SubTable::SubTable(const StoreView& store)
    : store_(store), file_(store.dos, store.config.data_directory + "SUBDATA.@SC") {
  SystemCounters& counters = store_.counters;
  const int32_t records = file_.count();
  if (records < 1 && counters.sub_count > 0) {
    // New subs for the whole count, their absolute numbers saved before any is written.
    std::vector<SubRecord> subs;
    for (int n = 1; n <= counters.sub_count; ++n) {
      ++counters.sub_id_counter;
      subs.push_back(new_sub_record(counters.sub_id_counter, store_.config.message_directory));
    }
    save_counters(store_);
    file_.replace_all(subs);
    repair_.filled = true;
  } else if (records < counters.sub_count) {
    counters.sub_count = static_cast<int16_t>(records);
    save_counters(store_);
    repair_.lowered = true;
  }
}

int16_t SubTable::total() const {
  return std::max<int16_t>(store_.counters.sub_count, 0);
}

SubRecord SubTable::read(int record) const {
  if (!file_.contains(record)) return new_sub_record(0, store_.config.message_directory);
  return file_.read(record);
}

std::vector<SubRecord> SubTable::read_all() const {
  std::vector<SubRecord> subs = file_.read_range(1, total());
  while (subs.size() < static_cast<size_t>(total()))
    subs.push_back(read(0));
  return subs;
}

void SubTable::write(int record, const SubRecord& sub) {
  if (record >= 1) file_.write(record, sub);
}

int SubTable::insert_after(int after) {
  SystemCounters& counters = store_.counters;
  if (counters.sub_id_counter >= kLastAbsNumber || counters.sub_count >= kLastAbsNumber) return 0;
  const int total_before = total();
  after = std::clamp(after, 0, total_before);
  ++counters.sub_id_counter;
  save_counters(store_);
  // Past the count first (nothing reads it there), then counted as the last sub, then moved to
  // its place: a crash between two steps leaves the new sub absent, or last.
  const int last = total_before + 1;
  write(last, new_sub_record(counters.sub_id_counter, store_.config.message_directory));
  counters.sub_count = static_cast<int16_t>(last);
  save_counters(store_);
  if (after + 1 != last) move_record(last, after + 1);
  return after + 1;
}

void SubTable::remove(int record) {
  const int n = total();
  if (record < 1 || record > n) return;
  // To the end first, where it is still counted; then out of the count. A crash between the
  // two leaves the sub in the table, only in another place.
  if (record != n) move_record(record, n);
  --store_.counters.sub_count;
  save_counters(store_);
}

void SubTable::move_record(int from, int to) {
  std::vector<SubRecord> all = file_.read_all();
  const int records = static_cast<int>(all.size());
  if (from < 1 || to < 1 || std::max(from, to) > records) return;
  const SubRecord moving = all[static_cast<size_t>(from - 1)];
  all.erase(all.begin() + (from - 1));
  all.insert(all.begin() + (to - 1), moving);
  file_.replace_all(all);
}

}  // namespace tw::store
