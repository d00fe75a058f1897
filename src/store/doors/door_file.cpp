#include "store/doors/door_file.h"

#include <algorithm>
#include <vector>

#include "store/system/counters_file.h"

namespace tw::doors {

DoorFile::DoorFile(const board::StoreView& store)
    : store_(store), file_(store.dos, store.files[board::FileNameTable::kData] + "DOORDATA.@SC") {
  int16_t& count = store_.counters.door_count;
  count = static_cast<int16_t>(std::clamp<int32_t>(count, 0, file_.count()));
}

int DoorFile::count() const {
  return store_.counters.door_count;
}

void DoorFile::set_count(int count) {
  store_.counters.door_count = static_cast<int16_t>(count);
  board::save_counters(store_);
}

void DoorFile::create_first(const board::DoorRecord& door) {
  set_count(1);
  file_.replace_all({door});
}

void DoorFile::insert_after(int after, const board::DoorRecord& door) {
  std::vector<board::DoorRecord> doors = file_.read_range(1, count());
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
  std::vector<board::DoorRecord> doors = file_.read_range(1, count());
  doors.erase(doors.begin() + (std::clamp(number, 1, count()) - 1));
  file_.replace_all(doors);
  set_count(static_cast<int>(doors.size()));
}

}  // namespace tw::doors
