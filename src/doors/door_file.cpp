#include "doors/door_file.h"

#include <algorithm>

#include "board/board.h"
#include "board/counters_file.h"
#include "platform/pc/pc.h"

namespace tw::doors {

namespace {

constexpr int kRecordLength = static_cast<int>(board::DoorRecord::kSize);

}  // namespace

DoorFile::DoorFile(board::Board& board)
    : board_(board), path_(board.files[board::FileNameTable::kData] + "DOORDATA.@SC") {
  file_ = board.pc.dos().open(path_, platform::OpenMode::kRandom, kRecordLength);
  const int64_t records = file_.length() / kRecordLength;
  int16_t& count = board.counters.door_count;
  if (count < 0) count = 0;
  if (count > records) count = static_cast<int16_t>(records);
}

int DoorFile::count() const {
  return board_.counters.door_count;
}

board::DoorRecord DoorFile::read(int number) const {
  return board::DoorRecord::decode(file_.get_record(number));
}

void DoorFile::write(int number, const board::DoorRecord& door) {
  file_.put_record(number, door.encode());
}

std::vector<board::DoorRecord> DoorFile::read_all() const {
  std::vector<board::DoorRecord> doors;
  for (int k = 1; k <= count(); ++k)
    doors.push_back(read(k));
  return doors;
}

void DoorFile::rewrite(const std::vector<board::DoorRecord>& doors) {
  std::string bytes;
  for (const board::DoorRecord& door : doors)
    bytes += door.encode();
  file_.close();
  board_.pc.dos().write_file_atomically(path_, bytes);
  file_ = board_.pc.dos().open(path_, platform::OpenMode::kRandom, kRecordLength);
}

void DoorFile::set_count(int count) {
  board_.counters.door_count = static_cast<int16_t>(count);
  board::save_counters(board_);
}

void DoorFile::create_first(const board::DoorRecord& door) {
  set_count(1);
  rewrite({door});
}

void DoorFile::insert_after(int after, const board::DoorRecord& door) {
  std::vector<board::DoorRecord> doors = read_all();
  const auto at = static_cast<size_t>(std::clamp(after, 0, count()));
  doors.insert(doors.begin() + static_cast<std::ptrdiff_t>(at), door);
  set_count(static_cast<int>(doors.size()));
  rewrite(doors);
}

void DoorFile::remove(int number) {
  if (count() <= 1) {
    file_.close();
    board_.pc.dos().delete_if_present(path_);
    set_count(0);
    return;
  }
  std::vector<board::DoorRecord> doors = read_all();
  doors.erase(doors.begin() + (std::clamp(number, 1, count()) - 1));
  rewrite(doors);
  set_count(static_cast<int>(doors.size()));
}

}  // namespace tw::doors
