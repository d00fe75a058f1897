#pragma once
// DOORDATA.@SC in the data directory: records of 128 bytes, record k for door k, as many in use
// as the door count of the counters says. The door menu opens it; the door utility changes it.
//
// Inserting and removing rewrite the file whole (atomically) and save the counters, ordered so
// that a crash between the two leaves a count the menu corrects on its next opening: the count
// goes up before the file grows and down after it shrinks, and a count beyond the file is cut
// back to what the file holds. So a crash never hides or doubles a door that was there.

#include "store/doors/door_record.h"
#include "store/kit/record_file.h"
#include "store/system/store_view.h"

namespace tw::store {

class DoorFile {
 public:
  // Opens the file (creating it empty when missing) and cuts the door count down to the whole
  // records the file holds.
  explicit DoorFile(const StoreView& store);

  [[nodiscard]] int count() const;
  // Door k, 1 to count().
  [[nodiscard]] DoorRecord read(int number) const { return file_.read(number); }
  void write(int number, const DoorRecord& door) { file_.write(number, door); }

  // The first door of an empty list: record 1 and a count of 1.
  void create_first(const DoorRecord& door);
  // A new door after door `after` (1 to count()); the doors behind it move one place up.
  void insert_after(int after, const DoorRecord& door);
  // Removes door k; the doors behind it move one place down. Removing the last door deletes the
  // file (and closes it) and leaves a count of 0.
  void remove(int number);

 private:
  void set_count(int count);

  StoreView store_;
  RecordFile<DoorRecord> file_;
};

}  // namespace tw::store
