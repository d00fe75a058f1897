#pragma once
// An open sub: its record, its title/record file (in the message directory) and its text file
// SUB.n with the M<serial> files (in the sub's location), and the operations that change them.
//
// The order of every write is chosen so that a crash at any point leaves each stored message
// whole: the message serial is saved before it is used; a text goes into a slot nobody lists
// (or into a file of its own) before any header names it; headers move only in a whole-file
// rewrite of the title file; a slot is marked free and an M file deleted only after no header
// lists it any more; the record's highest_serial (all the newscan reads of a sub it has not
// opened) is never left below the newest header. A crash costs at most the message being
// written, or leaves a slot marked used that no header lists (the next post that finds no free
// slot takes such slots back).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_files.h"
#include "store/kit/record_file.h"
#include "store/messages/message_header.h"
#include "store/messages/sub_record.h"
#include "store/messages/sub_table.h"

namespace tw::store {

// What opening a sub found wrong and mended.
struct OpenRepair {
  bool title_name = false;      // the title file name held a path or was no file name
  bool count = false;           // fewer headers in the file than message_count (" MISMATCH!! ")
  bool highest_serial = false;  // highest_serial did not match the newest header
  bool unusable = false;        // the sub's files could not be opened (a bad location)
};

// The text of a message as found.
struct StoredText {
  enum class State { kFound, kDamaged, kMissingFile };
  State state = State::kDamaged;
  bool in_file = false;
  std::string path;   // M<serial> for a text kept in a file
  std::string bytes;  // the 3780-byte block, or the file's contents
};

// A message to store; its author is given beside it.
struct NewMessage {
  std::string title;
  int16_t kind = kTypedMessage;
  bool anonymous = false;
  int16_t line_count = 0;
  std::string text;  // lines separated by CR (message_text)
  // Kept in M<serial> even when it fits a block (a long upload). A text longer than a block is
  // kept in a file anyway, so nothing is ever cut.
  bool in_file = false;
};

// Who posts: the name as the header keeps it (trailing blanks removed) and the account number.
struct Author {
  std::string name;
  int16_t number = 0;
};

struct Posted {
  int32_t serial = 0;
  bool purged = false;  // the sub was full: message 2 made room and every later one moved down
};

// One message of a batch, with its author.
struct Posting {
  NewMessage message;
  Author author;
};

class OpenSub {
 public:
  // Opens sub `record` of the table and mends what the repair list says.
  OpenSub(const StoreView& store, SubTable& table, int record);
  OpenSub(const OpenSub&) = delete;
  OpenSub& operator=(const OpenSub&) = delete;

  [[nodiscard]] int record() const { return record_; }
  [[nodiscard]] const SubRecord& sub() const { return sub_; }
  // The record as the table holds it now (the sub utility may have changed it).
  void take_record(const SubRecord& sub) { sub_ = sub; }
  [[nodiscard]] const OpenRepair& repair() const { return repair_; }
  [[nodiscard]] bool usable() const { return !repair_.unusable; }
  [[nodiscard]] int16_t count() const { return sub_.message_count; }
  // Most messages kept, 2 to 500 whatever the record holds.
  [[nodiscard]] int16_t limit() const;

  // Header i (1 to count()); all of them in one read.
  [[nodiscard]] MessageHeader header(int i) const;
  [[nodiscard]] std::vector<MessageHeader> headers() const;
  // The message whose serial this is, or 0.
  [[nodiscard]] int index_of(int32_t serial) const;
  // The first message whose serial is above `mark`, or 0. Serials rise from the oldest header
  // to the newest (a new message takes a serial above every other and goes last; purges and
  // kills keep the order), so a binary search reads a handful of headers, not the file.
  [[nodiscard]] int first_above(int32_t mark) const;

  [[nodiscard]] StoredText text(const MessageHeader& header) const;
  // The texts of several headers, in their order, each as text() finds it; the blocks of
  // neighbouring slots are read together (what a scan of many messages reads).
  [[nodiscard]] std::vector<StoredText> texts(std::span<const MessageHeader> headers) const;

  // Stores a message as the newest; in a full sub message 2 makes room (message 1 stays until
  // it is killed). nullopt when the sub's files are not usable.
  [[nodiscard]] std::optional<Posted> post(const NewMessage& message, const Author& author);
  // Stores a batch as the newest, in order, exactly as one post after another would (each
  // purging message 2 of a full sub, which may be one of the batch), with one save of the
  // counters, one write of the slot map and one write of the headers: what a tosser brings in.
  // One Posted per message, in order; a message the batch itself purged has a serial and
  // nothing stored. nullopt when the sub's files are not usable.
  [[nodiscard]] std::optional<std::vector<Posted>> post_all(std::span<const Posting> batch);
  // Which of a batch of n posted now the sub would still hold afterwards (post_all stores no
  // text for the others): a caller can leave out the texts of those.
  [[nodiscard]] std::vector<bool> kept_of_batch(size_t n) const;
  // Kills message i: the later ones move down one.
  void kill(int i);
  // A message's whole text replaced (an edit): in its slot when it fits, otherwise in M<serial>.
  bool replace_text(int i, std::string_view text);
  // A voting topic's block written back in its slot.
  bool write_block(int i, std::string_view block);

  void close();

 private:
  void open_files();
  void save_record();
  void rewrite_headers(const std::vector<MessageHeader>& headers);
  // Frees what a header no longer listed held: its slot, unless another header lists it, or its
  // file.
  void release(const MessageHeader& gone, const std::vector<MessageHeader>& remaining);
  void write_file(const std::string& path, std::string_view text);

  StoreView store_;
  SubTable& table_;
  int record_;
  SubRecord sub_;
  OpenRepair repair_;
  std::string title_path_;
  RecordFile<MessageHeader> titles_;
  mutable platform::DosFile texts_;  // reading a block positions nothing
};

// A title/record file name as it may be used: the part after any path, and a valid 8.3 name;
// otherwise empty.
[[nodiscard]] std::string usable_title_name(std::string_view stored);

}  // namespace tw::store
