#pragma once
// The sub table SUBDATA.@SC in the data directory: record n is sub n, for n from 1 to the board's
// sub count (the counters' sub_count). Records past the count are not subs; nothing reads them.
//
// Two counters of BBSDATA.@SC belong to it: the sub count and the highest absolute number ever
// handed out (sub_id_counter). Both are saved the moment they change, so an absolute number is
// never handed out twice, and every change of the table is ordered so that a crash at any point
// leaves each sub whole: a new sub is written past the count before the count takes it in, a
// sub leaves the count before its files go, and records change places only in a whole-file
// rewrite (a temporary file renamed over the old one).

#include <cstdint>
#include <string>
#include <vector>

#include "store/kit/record_file.h"
#include "store/messages/sub_record.h"
#include "store/system/store_view.h"

namespace tw::store {

// Absolute numbers stay below 1000: SUB.n and TTL.n must remain valid 8.3 names.
inline constexpr int16_t kLastAbsNumber = 999;

struct SubTableRepair {
  bool filled = false;   // the file held no record: the count's worth of new subs were written
  bool lowered = false;  // the file held fewer records than the count: the count was lowered
};

class SubTable {
 public:
  // Opens SUBDATA.@SC (creating it) and repairs what a short file says about the count.
  explicit SubTable(const StoreView& store);

  [[nodiscard]] const SubTableRepair& repair() const { return repair_; }
  [[nodiscard]] int16_t total() const;

  // Record n (1 to total()); a record the file does not hold reads as a new record.
  [[nodiscard]] SubRecord read(int record) const;
  // Records 1 to total(), in one read.
  [[nodiscard]] std::vector<SubRecord> read_all() const;
  // One record written in place.
  void write(int record, const SubRecord& sub);

  // A new sub (new_sub_record) after record `after` (0 to total()); returns its record number,
  // or 0 when the absolute numbers are used up.
  [[nodiscard]] int insert_after(int after);
  // Takes record n out of the table: the records after it move down one, the count drops. The
  // sub's files are the caller's to delete afterwards.
  void remove(int record);

 private:
  // Moves record `from` to place `to` (both 1 to the file's record count), the records between
  // shifting by one, in one whole-file rewrite.
  void move_record(int from, int to);

  StoreView store_;
  RecordFile<SubRecord> file_;
  SubTableRepair repair_;
};

}  // namespace tw::store
