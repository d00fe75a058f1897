#pragma once
// A slot file: the binary file that holds the texts of a sub's messages (SUB.n) or of every
// letter (MAIL.@SC). Bytes 1 to 3780 are the slot map, one character per slot: "1" when slot k
// holds a text block, "0" when it is free. Slot k is the 3780-byte block at byte k * 3780 + 1
// (1-based, as the board addresses it), so slot 1 starts at byte 3781 and the file grows only as
// far as its highest used slot.
//
// Every change is one positioned write: a block (or a run of neighbouring blocks) is written
// whole, a slot's mark is one byte. A crash between two writes therefore leaves every other slot
// and its mark as they were; the callers choose the order (a block before its mark "1", a mark
// "0" only once nothing lists the slot any more) so that a killed writer loses at most the texts
// it was writing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_files.h"

namespace tw::store {

// The text block of one message, voting topic or letter.
inline constexpr size_t kTextBlockSize = 3780;

inline constexpr int32_t kSlotCount = 3780;  // slots 1 to 3780, one map character each
inline constexpr int32_t kSlotBytes = static_cast<int32_t>(kTextBlockSize);

// The 1-based byte position of slot k, and back. A position names a slot only when it is the
// first byte of one (k * 3780 + 1 for k from 1 to 3780); slot_of gives 0 for anything else, so
// a header or mailbox entry read from a damaged file can never point into the map or between
// two blocks.
[[nodiscard]] constexpr int32_t slot_position(int32_t slot) {
  return slot * kSlotBytes + 1;
}
[[nodiscard]] constexpr int32_t slot_of(int64_t position) {
  if (position < slot_position(1) || position > slot_position(kSlotCount)) return 0;
  if ((position - 1) % kSlotBytes != 0) return 0;
  return static_cast<int32_t>((position - 1) / kSlotBytes);
}

// The characters of the slot map. A pending mark stands on a slot while a writer moves it in or
// out of a listing (a mailbox); it is never free, and a writer killed before it settled the
// slot leaves it for the start-up to decide by the listings.
inline constexpr char kSlotFree = '0';
inline constexpr char kSlotUsed = '1';
inline constexpr char kSlotPending = '2';

// The slot map in memory: 3780 characters. Only "0" means free: any other character (a "1" or
// the garbage of a damaged file) keeps its slot from being handed out again, because reusing a
// slot that still holds someone's text would show it to another reader.
class SlotMap {
 public:
  SlotMap() : marks_(kSlotCount, '0') {}
  // The map from the file's first bytes; a map cut short reads as free beyond its end (the file
  // holds no block there either).
  explicit SlotMap(std::string_view bytes);

  [[nodiscard]] bool is_free(int32_t slot) const { return mark(slot) == '0'; }
  [[nodiscard]] bool is_used(int32_t slot) const { return mark(slot) == '1'; }
  // The character of slot k (1 to 3780); '0' for a number outside the map.
  [[nodiscard]] char mark(int32_t slot) const;
  void set(int32_t slot, bool used);
  // Any character for slot k (1 to 3780); nothing for a number outside the map.
  void set_mark(int32_t slot, char mark);
  // The first free slot, or 0 when every slot is taken.
  [[nodiscard]] int32_t first_free() const;
  [[nodiscard]] const std::string& bytes() const { return marks_; }

 private:
  std::string marks_;
};

// The operations on an open binary file. The file stays the caller's (a shared file of the
// board, or one the message base opened); SlotFile only reads and writes it.
class SlotFile {
 public:
  explicit SlotFile(platform::DosFile& file) : file_(file) {}

  [[nodiscard]] SlotMap read_map() const;
  // A fresh map: 3780 "0" characters at byte 1, forgetting what the file held.
  void write_fresh_map();
  // The whole map in one write.
  void write_map(const SlotMap& map);
  // Sets one slot's character with a one-byte write.
  void mark(int32_t slot, bool used);
  void set_mark(int32_t slot, char mark);

  // The block of slot k: 3780 bytes, or nullopt when k is not a slot number or the file ends
  // before the block does (a file cut short by a crash or a bad copy).
  [[nodiscard]] std::optional<std::string> read_block(int32_t slot) const;
  // The blocks of several slots, in the order given, each as read_block finds it; slots close
  // together are read in one positioned read rather than one each.
  [[nodiscard]] std::vector<std::optional<std::string>> read_blocks(
      std::span<const int32_t> slots) const;
  // Writes slot k's block: the text padded with blanks to 3780 bytes. Text beyond 3780 bytes is
  // refused (false, nothing written): the callers measure a text before they promise to save it.
  [[nodiscard]] bool write_block(int32_t slot, std::string_view text);
  // Writes the blocks of the slots `first`, `first` + 1, ... (one per text, each padded as above)
  // in one positioned write; false, and nothing written, when a text does not fit its block or
  // the run leaves the slots.
  [[nodiscard]] bool write_blocks(int32_t first, std::span<const std::string_view> texts);

 private:
  platform::DosFile& file_;
};

// A text padded with blanks to a whole block; nullopt when it does not fit in one.
[[nodiscard]] std::optional<std::string> as_block(std::string_view text);

}  // namespace tw::store
