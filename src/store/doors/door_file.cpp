#include "store/doors/door_file.h"

#include <algorithm>
#include <vector>

#include "store/system/counters_file.h"

namespace tw::store {

DoorFile::DoorFile(const StoreView& store)
    : store_(store), file_(store.dos, store.files[FileNameTable::kData] + "DOORDATA.@SC") {
  int16_t& count = store_.counters.door_count;
  count = static_cast<int16_t>(std::clamp<int32_t>(count, 0, file_.count()));
}

int DoorFile::count() const {
  return store_.counters.door_count;
}

void DoorFile::set_count(int count) {
  store_.counters.door_count = static_cast<int16_t>(count);
  save_counters(store_);
}

void DoorFile::create_first(const DoorRecord& door) {
  set_count(1);
  file_.replace_all({door});
}

void DoorFile::insert_after(int after, const DoorRecord& door) {
  std::vector<DoorRecord> doors = file_.read_range(1, count());
  const auto at = static_cast<std::ptrdiff_t>(std::clamp(after, 0, count()));
  doors.insert(doors.begin() + at, door);
  set_count(static_cast<int>(doors.size()));
  file_.replace_all(doors);
}

void DoorFile::remove(int number) {
  if (count() <= 1) {
    file_.close();
    store_.dos.delete_if_present(file_.path());
    set_count(0);
    return;
  }
  std::vector<DoorRecord> doors = file_.read_range(1, count());
  doors.erase(doors.begin() + (std::clamp(number, 1, count()) - 1));
  file_.replace_all(doors);
  set_count(static_cast<int>(doors.size()));
}

}  // namespace tw::store
