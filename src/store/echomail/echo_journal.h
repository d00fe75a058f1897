#pragma once
// What the board keeps of the echomail it has seen, in one file appended to line by line: each
// message tossed into a sub (its serial, the sub and its MSGID, written before the message is
// stored), the end of each such batch, and how far each network sub has been scanned out. A
// line cut short by a crash is dropped when the file is read. The messages of a batch that has
// no end line are checked against their sub (settle) before anything else is tossed: those the
// sub holds stay known, the others are forgotten and come again with their packet.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tw::store {

class EchoJournal {
 public:
  struct Entry {
    int32_t serial = 0;
    int16_t abs_number = 0;
    std::string key;  // the MSGID, or "#" and a digest for a message without one
  };

  explicit EchoJournal(std::filesystem::path file);

  [[nodiscard]] bool seen(const std::string& key) const { return by_key_.contains(key); }
  [[nodiscard]] const Entry* find(const std::string& key) const;
  // The key of a message the board tossed, by its serial; nullptr for one posted here.
  [[nodiscard]] const Entry* tossed(int32_t serial) const;
  // The newest serial of a sub scanned out, or nullopt before its first scan.
  [[nodiscard]] std::optional<int32_t> mark(int16_t abs_number) const;

  // The entries of the batch a crash left without its end.
  [[nodiscard]] const std::vector<Entry>& pending() const { return pending_; }
  // Keeps the pending entries whose serials the subs hold and forgets the others, in a whole
  // rewrite of the file, which also drops a line cut short.
  void settle(const std::set<int32_t>& held);

  // A batch: its entries before the messages are stored, its end after.
  void begin(std::vector<Entry> entries);
  void end();
  void set_mark(int16_t abs_number, int32_t serial);

 private:
  void append(const std::string& lines);
  void add(Entry e);
  void rewrite();

  std::filesystem::path file_;
  std::deque<Entry> entries_;  // a deque: by_key_ points at their keys, which never move
  std::unordered_map<std::string_view, size_t> by_key_;
  std::unordered_map<int32_t, size_t> by_serial_;
  std::map<int16_t, int32_t> marks_;
  std::vector<Entry> pending_;
  bool torn_ = false;
};

}  // namespace tw::store
