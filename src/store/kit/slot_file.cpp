/*
 * Keeps a map of one character per slot and the fixed-size text blocks behind it in a single file.
 * SlotMap is a copy in memory: a change to it reaches the file only through write_map, while the
 * mark and set_mark of SlotFile write their byte straight to the file and leave a SlotMap read
 * earlier as it was. Writing a block does not touch its mark, so a caller has to do both.
 */
#include "store/kit/slot_file.h"

#include <algorithm>

namespace tw::store {

// marks_ holds exactly kSlotCount characters whatever the input length, so a range check on the
// slot is enough before indexing it.
SlotMap::SlotMap(std::string_view bytes) : marks_(kSlotCount, '0') {
  const size_t count = std::min(bytes.size(), static_cast<size_t>(kSlotCount));
  std::copy_n(bytes.begin(), count, marks_.begin());
}

char SlotMap::mark(int32_t slot) const {
  if (slot < 1 || slot > kSlotCount) return '0';
  return marks_[static_cast<size_t>(slot - 1)];
}

void SlotMap::set(int32_t slot, bool used) {
  set_mark(slot, used ? kSlotUsed : kSlotFree);
}

void SlotMap::set_mark(int32_t slot, char mark) {
  if (slot < 1 || slot > kSlotCount) return;
  marks_[static_cast<size_t>(slot - 1)] = mark;
}

int32_t SlotMap::first_free() const {
  // Searching for "0" alone passes over pending marks too. The index counts from 0, so a hit at 0
  // is slot 1 and the result 0 stays free to mean "none".
  const size_t at = marks_.find('0');
  return at == std::string::npos ? 0 : static_cast<int32_t>(at + 1);
}

SlotMap SlotFile::read_map() const {
  return SlotMap(file_.read_at(0, kSlotCount));
}

void SlotFile::write_fresh_map() {
  file_.write_at(0, std::string(kSlotCount, '0'));
}

void SlotFile::write_map(const SlotMap& map) {
  file_.write_at(0, map.bytes());
}

void SlotFile::mark(int32_t slot, bool used) {
  set_mark(slot, used ? kSlotUsed : kSlotFree);
}

void SlotFile::set_mark(int32_t slot, char mark) {
  if (slot < 1 || slot > kSlotCount) return;
  file_.write_at(slot - 1, std::string_view(&mark, 1));
}

std::optional<std::string> SlotFile::read_block(int32_t slot) const {
  if (slot < 1 || slot > kSlotCount) return std::nullopt;
  // Positions count from 1 and file offsets from 0: slot 1 gives 3781 - 1 = 3780, the first byte
  // after the map.
  std::string block = file_.read_at(slot_position(slot) - 1, kTextBlockSize);
  if (block.size() != kTextBlockSize) return std::nullopt;
  return block;
}

std::vector<std::optional<std::string>> SlotFile::read_blocks(
    std::span<const int32_t> slots) const {
  // Up to this many unwanted blocks between two wanted ones are read along rather than
  // costing a read of their own.
  constexpr int32_t kMostSkipped = 4;
  std::vector<std::optional<std::string>> blocks(slots.size());
  std::vector<size_t> order;
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i] >= 1 && slots[i] <= kSlotCount) order.push_back(i);
  // Indexes are sorted instead of slots, so each block can go back to the place its request had. A
  // slot asked for twice has a difference of 0 and is copied to both places.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return slots[a] < slots[b]; });
  for (size_t at = 0; at < order.size();) {
    size_t end = at + 1;
    // Slots 2, 5 and 9 differ by 3 and 4, so one read covers 2 to 9; slots 2 and 8 differ by 6 and
    // take two reads.
    while (end < order.size() && slots[order[end]] - slots[order[end - 1]] <= kMostSkipped + 1)
      ++end;
    const int32_t first = slots[order[at]];
    const int32_t last = slots[order[end - 1]];
    const std::string run = file_.read_at(slot_position(first) - 1,
                                          static_cast<size_t>(last - first + 1) * kTextBlockSize);
    for (size_t k = at; k < end; ++k) {
      const size_t offset = static_cast<size_t>(slots[order[k]] - first) * kTextBlockSize;
      // A read cut short by the end of the file leaves only the blocks it does not fully cover as
      // nullopt.
      if (offset + kTextBlockSize <= run.size())
        blocks[order[k]] = run.substr(offset, kTextBlockSize);
    }
    at = end;
  }
  return blocks;
}

bool SlotFile::write_block(int32_t slot, std::string_view text) {
  if (slot < 1 || slot > kSlotCount) return false;
  const std::optional<std::string> block = as_block(text);
  if (!block) return false;
  file_.write_at(slot_position(slot) - 1, *block);
  return true;
}

bool SlotFile::write_blocks(int32_t first, std::span<const std::string_view> texts) {
  if (texts.empty()) return true;
  const auto count = static_cast<int64_t>(texts.size());
  // The sum is made in 64 bits, so a huge count cannot wrap past the check. From slot 3779 two
  // texts fit and three are refused.
  if (first < 1 || first + count - 1 > kSlotCount) return false;
  std::string run;
  run.reserve(texts.size() * kTextBlockSize);
  for (const std::string_view text : texts) {
    if (text.size() > kTextBlockSize) return false;
    run.append(text);
    run.append(kTextBlockSize - text.size(), ' ');
  }
  file_.write_at(slot_position(first) - 1, run);
  return true;
}

std::optional<std::string> as_block(std::string_view text) {
  if (text.size() > kTextBlockSize) return std::nullopt;
  std::string block(text);
  block.resize(kTextBlockSize, ' ');
  return block;
}

}  // namespace tw::store
