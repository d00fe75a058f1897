/*
 * Keeps a terminal showing a document by comparing what is wanted with a record of what was last
 * sent, and sending the differences. redraw clears the screen, lays down the header and status
 * line and resets the record; update then goes through the text rows, the status fields and the
 * notice, and ends with the cursor at the document's place. move_to, select and write track the
 * cursor and colour the terminal should have; code that prints past them has to correct that
 * record, or the next relative move starts from the wrong cell. redraw comes before the first
 * update, which sends only status fields that differ from the recorded ones.
 */
#include "editor/screen_view.h"

#include <algorithm>
#include <utility>

#include "board/board.h"
#include "editor/document.h"
#include "editor/text_forms.h"
#include "platform/pc/pc.h"
#include "store/kit/fixed_text.h"
#include "store/kit/number_text.h"
#include "store/kit/time_helpers.h"
#include "terminal/colour_codes.h"
#include "terminal/output.h"

namespace tw::editor {

namespace {

using terminal::colour;

constexpr int kTitleRow = 2;
constexpr int kDateRow = 3;
constexpr int kRulerRow = 4;
constexpr int kHintColumn = 58;
constexpr int kNoticeColumn = 38;
// These three columns must agree with the string draw_status builds: two blanks put the insert
// field at 3, its five characters and four blanks put the reflow field at 12, and that field's
// three characters with the eight up to "Pg" put the page at 23.
constexpr int kInsertField = 3;
constexpr int kReflowField = 12;
constexpr int kPageField = 23;
constexpr size_t kTitleWidth = 47;
// The status line stops at column 79: a character in column 80 of the bottom row would scroll
// a terminal that wraps at once.
constexpr size_t kStatusWidth = 79;
constexpr std::string_view kErase = "\x1b[K";

// A cursor movement of n (ESC [ A to D); ESC [ alone moves one.
std::string csi(int n, char final_byte) {
  // The length matters to the callers, which weigh it against other moves: three bytes for n = 1,
  // four for 2 to 9, five for 10 to 99.
  return "\x1b[" + (n == 1 ? std::string() : std::to_string(n)) + final_byte;
}

// The ruler in code page 437: box-drawing lines with a tick every ten columns and the half
// mark in the middle.
std::string ruler() {
  const auto run = [](int n) { return std::string(static_cast<size_t>(n), '\xC4'); };
  // Each half is 30 cells with crosses at its 10th, 20th and 30th. The second half starts at
  // column 41, so its crosses fall on 50, 60 and 70, and the closing piece lands on 78.
  const std::string half = "\xC3" + run(8) + "\xC5" + run(9) + "\xC5" + run(9) + "\xC5";
  return half + run(8) + "\xB4\xAB" + half + run(7) + "\xB4";
}

std::string limit_bar(int text_colour) {
  return " " + colour(9) + std::string(26, ' ') + colour(7) + "    T E X T   L I M I T    " +
         colour(9) + std::string(25, ' ') + colour(text_colour);
}

// Both forms are five characters long, because paint_status_fields writes one straight over the
// other without erasing.
std::string insert_field(bool insert) {
  return insert ? "[INS]" : "[OVR]";
}
std::string reflow_field(bool reflow) {
  return reflow ? "[\x14]" : "[-]";
}
std::string page_field(int page) {
  return store::signed_form(page + 1);
}

// The title as the board shows it: its first 47 characters without trailing blanks, and no
// control bytes but the colour codes.
std::string shown_title(std::string_view title) {
  std::string shown;
  for (const char c : store::rtrim(title.substr(0, std::min(title.size(), kTitleWidth)))) {
    if (is_text_byte(c) || c == terminal::kColourCodeLead) shown += c;
  }
  return shown;
}

}  // namespace

ScreenView::ScreenView(board::Board& board, std::string_view title, std::string_view label,
                       int text_colour)
    : board_(board), title_(shown_title(title)), label_(label), text_colour_(text_colour) {}

// The row must be a text row: the index is not checked here, so show_on_row, which also takes
// other rows, tests first.
ScreenView::ShownRow& ScreenView::shown(int row) {
  return rows_[static_cast<size_t>(row - kFirstTextRow)];
}

void ScreenView::select(int colour_digit) {
  // An unknown colour is -1, which equals no digit, so the first select after it sends the code.
  if (colour_ == colour_digit) return;
  terminal::print_text(board_, colour(colour_digit));
  colour_ = colour_digit;
}

void ScreenView::write(std::string_view text) {
  terminal::print_text(board_, text);
  cursor_column_ += static_cast<int>(text.size());
}

std::string ScreenView::cells_shown(int row, int column, int count) const {
  const std::string& text = rows_[static_cast<size_t>(row - kFirstTextRow)].text;
  std::string cells;
  for (int c = column; c < column + count; ++c) {
    const size_t i = static_cast<size_t>(c - 1);
    cells += i < text.size() ? text[i] : ' ';
  }
  return cells;
}

// Cells written again take the current colour and come from the recorded text. So the colour must
// be the text colour, the row's content must be known, and a limit bar, whose cells are not in the
// record, is ruled out.
bool ScreenView::may_rewrite(int row) const {
  if (row < kFirstTextRow || row > kLastTextRow || colour_ != text_colour_) return false;
  const ShownRow& r = rows_[static_cast<size_t>(row - kFirstTextRow)];
  return r.known && !r.limit_bar;
}

// The cost is bytes sent, with a cell written again counted as one. From column 10 back to 2 on a
// row that may be rewritten, ESC [ 8 D takes four bytes, but a carriage return and one cell
// written again take two, so home wins. From 10 back to 8, two backspaces win over a return and a
// control sequence.
ScreenView::Across ScreenView::across(int row, int from, int to) const {
  if (to == from) return {{}, to, 0};
  const bool rewrite = may_rewrite(row);
  // Forward from `start` on the same row: the cells written again, or a control sequence.
  const auto forward = [&](std::string prefix, int start) {
    const int n = to - start;
    if (n == 0) return Across{std::move(prefix), start, 0};
    if (rewrite && n <= static_cast<int>(csi(n, 'C').size())) return Across{prefix, start, n};
    return Across{prefix + csi(n, 'C'), to, 0};
  };
  if (to > from) return forward({}, from);
  const int back = from - to;
  Across best{back <= static_cast<int>(csi(back, 'D').size())
                  ? std::string(static_cast<size_t>(back), '\b')
                  : csi(back, 'D'),
              to, 0};
  const Across home = forward("\r", 1);
  return home.cost() < best.cost() ? home : best;
}

void ScreenView::move_to(int row, int column) {
  if (cursor_known_ && row == cursor_row_ && column == cursor_column_) return;
  const std::string absolute =
      column == 1 ? "\x1b[" + std::to_string(row) + "H"
                  : "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  Across way{absolute, column, 0};
  if (cursor_known_) {
    std::string down;
    const int rows = row - cursor_row_;
    if (rows > 0) {
      // A line feed moves down a row in one byte; it would scroll on the bottom row, which the
      // cursor never leaves downwards.
      down = rows < static_cast<int>(csi(rows, 'B').size()) && row <= kStatusRow
                 ? std::string(static_cast<size_t>(rows), '\n')
                 : csi(rows, 'B');
    } else if (rows < 0) {
      down = csi(-rows, 'A');
    }
    // The vertical bytes go out first, so the sideways part is worked out for the target row,
    // whose cells are the ones written again.
    Across sideways = across(row, cursor_column_, column);
    sideways.bytes.insert(0, down);
    if (sideways.cost() < way.cost()) way = std::move(sideways);
  }
  terminal::send_remote(board_, way.bytes);
  board_.pc.screen().locate(row, way.column);
  cursor_known_ = true;
  cursor_row_ = row;
  // This is the column before any cells are written again; write advances it the rest of the way.
  // Going from column 3 to 5 by rewriting sets 3 here, and the two cells bring it to 5.
  cursor_column_ = way.column;
  // Writing the cells again is cheaper than a control sequence.
  if (way.rewrite > 0) write(cells_shown(row, way.column, way.rewrite));
}

void ScreenView::erase_to_end_of_row() {
  terminal::send_remote(board_, "\x1b[K");
  platform::Screen& screen = board_.pc.screen();
  // The erase does not move the cursor, so the tracked column stays. The blanks take the screen's
  // current attribute, so the colour has to be selected beforehand.
  screen.fill(cursor_row_, cursor_column_, platform::Screen::kColumns, ' ', screen.attribute());
}

void ScreenView::paint_row(int row, const Document& doc) {
  const int n = doc.page() * kPageStep + row - kFirstTextRow + 1;
  const bool bar = n == doc.max_lines() + 1;
  const std::string text = n <= doc.max_lines() ? store::rtrim(doc.line(n)) : std::string();
  ShownRow& was = shown(row);
  if (was.known && was.limit_bar == bar && was.text == text) return;

  if (bar) {
    move_to(row, 1);
    terminal::print_text(board_, limit_bar(text_colour_));
    colour_ = text_colour_;
    cursor_known_ = false;
    was = {true, true, {}};
    return;
  }
  if (!was.known || was.limit_bar) {
    move_to(row, 1);
    select(text_colour_);
    write(text);
    erase_to_end_of_row();
    was = {true, false, text};
    return;
  }
  // Only the cells that differ, a run at a time; the caller's row shows blanks past its text.
  const std::string old = was.text;
  const auto cell = [](const std::string& s, size_t i) { return i < s.size() ? s[i] : ' '; };
  const size_t width = std::max(old.size(), text.size());
  const auto differs = [&](size_t i) { return cell(old, i) != cell(text, i); };
  size_t i = 0;
  for (;;) {
    while (i < width && !differs(i))
      ++i;
    if (i >= width) break;
    if (i >= text.size()) {
      // The rest of the row goes blank: blanks over what is left, or an erase.
      size_t last = width - 1;
      while (!differs(last))
        --last;
      // With "hello" on the screen and "he" wanted, i is 2 and last is 4: three blanks, no longer
      // than the erase sequence, so they are written. With four or more the erase is shorter.
      const size_t blanks = last - i + 1;
      move_to(row, static_cast<int>(i) + 1);
      select(text_colour_);
      if (blanks <= kErase.size()) {
        write(std::string(blanks, ' '));
      } else {
        erase_to_end_of_row();
      }
      break;
    }
    size_t end = i;
    while (end < width && differs(end))
      ++end;
    move_to(row, static_cast<int>(i) + 1);
    select(text_colour_);
    // A run can reach past the new text. Turning "abcdef" into "abX" writes only "X" here, and the
    // next round blanks the other three cells.
    write(std::string_view(text).substr(i, std::min(end, text.size()) - i));
    i = std::min(end, text.size());
    // The record has to follow each run, because the next move_to may write cells again from it.
    // Going from "abcdef" to "aXcYef", the move between the two runs sends the "c" as one byte.
    was.text = text.substr(0, i) + (i < old.size() ? old.substr(i) : std::string());
  }
  was = {true, false, text};
}

void ScreenView::paint_status_fields(const Document& doc) {
  const auto field = [this](int column, const std::string& text) {
    move_to(kStatusRow, column);
    select(8);
    write(text);
  };
  if (doc.insert_mode() != shown_insert_) field(kInsertField, insert_field(doc.insert_mode()));
  if (doc.reflow_mode() != shown_reflow_) field(kReflowField, reflow_field(doc.reflow_mode()));
  if (doc.page() != shown_page_) field(kPageField, page_field(doc.page()));
  shown_insert_ = doc.insert_mode();
  shown_reflow_ = doc.reflow_mode();
  shown_page_ = doc.page();
}

void ScreenView::paint_notice() {
  // Taking the pending notice empties it, so a notice not given again before the next update is
  // wanted as an empty string. Going from "Color" to nothing then writes five blanks over it.
  const std::string wanted = std::exchange(pending_notice_, {});
  if (wanted == shown_notice_) return;
  size_t from = 0;
  while (from < wanted.size() && from < shown_notice_.size() && wanted[from] == shown_notice_[from])
    ++from;
  std::string cells = wanted.substr(from);
  if (shown_notice_.size() > wanted.size()) cells.append(shown_notice_.size() - wanted.size(), ' ');
  move_to(kDateRow, kNoticeColumn + static_cast<int>(from));
  select(4);
  write(cells);
  shown_notice_ = wanted;
}

void ScreenView::update(const Document& doc) {
  for (int row = kFirstTextRow; row <= kLastTextRow; ++row)
    paint_row(row, doc);
  paint_status_fields(doc);
  paint_notice();
  move_to(doc.row(), doc.column());
}

void ScreenView::draw_header() {
  const auto at = [this](int row, int column, const std::string& text) {
    move_to(row, column);
    terminal::print_text(board_, text);
    cursor_known_ = false;
  };
  at(kTitleRow, 1, colour(2) + "Title:  " + colour(1) + title_);
  at(kTitleRow, kHintColumn, colour(5) + "\"/S\" = Save document");
  at(kDateRow, 1, colour(2) + " Date:  " + colour(1) + store::DateStamp(board_.pc.clock()));
  at(kDateRow, kHintColumn, colour(6) + "\"/?\" = More commands");
  at(kRulerRow, 1, colour(8) + ruler() + colour(text_colour_));
  colour_ = text_colour_;
}

void ScreenView::draw_status(const Document& doc) {
  std::string status = "  " + insert_field(doc.insert_mode()) + "    " +
                       reflow_field(doc.reflow_mode()) + "      Pg" + page_field(doc.page()) +
                       "         Max=" + std::to_string(doc.max_lines()) +
                       " lines           For: " + label_ + "  ";
  status.resize(std::min(status.size(), kStatusWidth));
  move_to(kStatusRow, 1);
  terminal::print_text(board_, colour(8) + status + colour(0));
  cursor_known_ = false;
  colour_ = 0;
  // Recording the fields just printed keeps the update that follows in redraw from sending them
  // again.
  shown_insert_ = doc.insert_mode();
  shown_reflow_ = doc.reflow_mode();
  shown_page_ = doc.page();
}

void ScreenView::redraw(const Document& doc) {
  terminal::clear_screen(board_, 1);
  cursor_known_ = true;
  cursor_row_ = 1;
  cursor_column_ = 1;
  colour_ = -1;
  shown_notice_.clear();
  pending_notice_.clear();
  // After the clear, the rows are known to be blank, so the update that follows sends nothing for
  // empty lines.
  for (ShownRow& row : rows_)
    row = {true, false, {}};
  draw_header();
  draw_status(doc);
  update(doc);
}

void ScreenView::bell() {
  terminal::send_remote(board_, "\a");
  board_.pc.screen().ring_bell();
}

void ScreenView::show_on_row(int row, std::string_view text) {
  move_to(row, 1);
  select(0);
  erase_to_end_of_row();
  terminal::print_text(board_, text);
  // An unknown row is written whole at the next update. The text may hold colour codes, so neither
  // the cursor's column nor the colour can be worked out from its length afterwards.
  if (row >= kFirstTextRow && row <= kLastTextRow) shown(row).known = false;
  cursor_known_ = false;
  colour_ = -1;
}

}  // namespace tw::editor
