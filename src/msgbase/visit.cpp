/*
 * Turns the caller's position among the subs they may see into a record number, and keeps that one
 * sub open. The choice reads the whole table and counts accessible records, then either opens the
 * chosen sub or, if it is already open, refreshes its record. The position lives on the board and
 * is handed out by reference, so a choice can correct it in place. The newscan flags and the text
 * helpers work without an open sub, but the repair report needs one.
 */
#include "msgbase/visit.h"
#include "board/store_access.h"

#include <vector>

#include "board/board.h"
#include "store/kit/time_helpers.h"
#include "terminal/colour_codes.h"
#include "terminal/output.h"
#include "terminal/titles.h"

namespace tw::msgbase {

using terminal::colour;

Visit::Visit(board::Board& b) : board(b), table(board::stores(b)) {}

Visit::~Visit() = default;

int16_t& Visit::position() {
  return board.message_base.sub_position;
}

int Visit::choose(int16_t& p) {
  const std::vector<store::SubRecord> subs = table.read_all();
  int chosen = 0;
  int16_t seen = 0;
  for (size_t n = 0; n < subs.size(); ++n) {
    if (!store::accessible(subs[n], board.user)) continue;
    ++seen;
    // Records count from 1, hence the + 1. If record 2 of 4 is closed to the caller, p = 3 gives
    // record 4. A negative p lets each accessible sub replace the one before, so the last wins; p
    // = 0 matches nothing.
    if (p < 0 || seen == p) chosen = static_cast<int>(n) + 1;
    if (p > 0 && seen == p) break;
  }
  if (p < 0 && chosen != 0) p = seen;
  if (chosen == 0) {
    close_sub();
    return 0;
  }
  if (chosen == record()) {
    reload();
  } else {
    open_record(chosen);
  }
  return chosen;
}

int Visit::choose_position() {
  if (choose(position()) != 0) return record();
  position() = 1;
  // Still 0 when the caller may see no sub at all; the position then stays at 1.
  return choose(position());
}

void Visit::open_record(int r) {
  // Closes the old sub first; the assignment alone would construct the new one while the old was
  // still open.
  current_.reset();
  current_ = std::make_unique<store::OpenSub>(board::stores(board), table, r);
  show_repairs();
}

void Visit::reload() {
  if (current_) current_->take_record(table.read(current_->record()));
}

void Visit::close_sub() {
  current_.reset();
}

bool Visit::in_newscan(int r) const {
  // The flag test must come first, as it keeps the index within 0 to 79.
  return has_flag(r) && board.user.sub_newscan[static_cast<size_t>(r - 1)] == '1';
}

bool Visit::toggle_newscan(int r) {
  if (!has_flag(r)) return false;
  char& flag = board.user.sub_newscan[static_cast<size_t>(r - 1)];
  flag = flag != '0' ? '0' : '1';
  return true;
}

void Visit::show_repairs() {
  if (!current_->repair().count) return;
  terminal::print_line(board, colour(9) + " MISMATCH!! " + colour(0) + "  File -->  [" + colour(7) +
                                  current_->sub().title_file.trimmed() + colour(0) + "]!!");
  terminal::print_line(board, "Adjusting sub-board record to compensate!");
}

bool holds_new(const Visit& visit, const store::SubRecord& sub) {
  return sub.highest_serial > visit.board.call.message_mark;
}

void boxed(board::Board& board, std::string_view text, int text_colour, int frame_colour) {
  terminal::boxed_title(board, text, text_colour, frame_colour, terminal::BoxStyle::kWhole);
}

std::string two_digits(int n) {
  return store::ZeroPad(n, 2);
}

std::string three_digits(int n) {
  return store::ZeroPad(n, 3);
}

void sub_tag_at_right(board::Board& board, const store::SubRecord& sub, int position) {
  const std::string tag = sub.name.trimmed() + " (#" + two_digits(position) + ")";
  terminal::print_text(board, colour(3));
  // A tag of 13 characters starts at column 67 and so ends at 79. Its size must count visible
  // characters only, so the colour codes are sent apart from it.
  terminal::tab_to(board, 80 - static_cast<int>(tag.size()));
  terminal::print_text(board, tag + colour(2));
  terminal::cursor_left(board, 79, false);
}

}  // namespace tw::msgbase
