#pragma once
// One visit to the message base: the sub table, the current sub with its open files, and the
// caller's sub position (kept on the Board for the whole call). Every menu and reader of the
// message base works on it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "store/messages/open_sub.h"
#include "store/messages/post_rules.h"
#include "store/messages/sub_record.h"
#include "store/messages/sub_table.h"

namespace tw::board {
struct Board;
}  // namespace tw::board
namespace tw::store {
struct UserRecord;
}  // namespace tw::store

namespace tw::msgbase {

class Visit {
 public:
  explicit Visit(board::Board& board);
  ~Visit();
  Visit(const Visit&) = delete;
  Visit& operator=(const Visit&) = delete;

  board::Board& board;
  store::SubTable table;

  // The current sub (none when record() is 0).
  [[nodiscard]] int record() const { return current_ ? current_->record() : 0; }
  [[nodiscard]] store::OpenSub& sub() { return *current_; }
  [[nodiscard]] bool has_sub() const { return current_ != nullptr; }
  [[nodiscard]] int16_t& position();

  // Chooses the p-th accessible sub (p < 0: the last one, whose number p then becomes), opens it
  // when it is not the current one, and reports what opening it repaired. Returns the record
  // number, or 0 when there is none (the current sub is then none too).
  int choose(int16_t& p);
  // Chooses the caller's sub position; when it names no sub, position 1.
  int choose_position();
  // Opens a record as the current sub, whoever may see it (the sub utility).
  void open_record(int record);
  // Reads the current record afresh from the table.
  void reload();
  void close_sub();

  // The sub's flag in the caller's newscan: records past the 80 flags have none (nullopt).
  [[nodiscard]] static bool has_flag(int record) { return record >= 1 && record <= 80; }
  [[nodiscard]] bool in_newscan(int record) const;
  // Flips the flag; false for a record without one.
  bool toggle_newscan(int record);

 private:
  void show_repairs();
  std::unique_ptr<store::OpenSub> current_;
};

// Whether a sub holds messages above the caller's read mark (as it stood at logon).
[[nodiscard]] bool holds_new(const Visit& visit, const store::SubRecord& sub);

// The texts the readers and menus share.
//
// "text" boxed in a colour, the frame in another.
void boxed(board::Board& board, std::string_view text, int text_colour, int frame_colour = 0);
// A number as two (or three) digits with leading zeros.
[[nodiscard]] std::string two_digits(int n);
[[nodiscard]] std::string three_digits(int n);
// The right-hand part of the ANSI prompts: the sub name and position ending at column 79 in
// colour 3, then colour 2 and back to column 1.
void sub_tag_at_right(board::Board& board, const store::SubRecord& sub, int position);

}  // namespace tw::msgbase
