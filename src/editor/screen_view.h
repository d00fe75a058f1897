#pragma once
// The full-screen editor's screen: the title and date rows, the ruler, 19 text rows, the limit
// bar and the status line. The view remembers what the caller's screen shows and where the
// cursor stands, so that after a key it sends only what changed: a typed character at the end of
// a line is that one byte, an insertion the rest of the line, a wrap the rows it changed. The
// same bytes draw the sysop's screen.

#include <array>
#include <string>
#include <string_view>

namespace tw::board {
struct Board;
}

namespace tw::editor {

class Document;

// The bottom row: insert and reflow modes, the page, the line limit and the label; the editor's
// last words ("Saving ..") go there too.
inline constexpr int kStatusRow = 24;

class ScreenView {
 public:
  ScreenView(board::Board& board, std::string_view title, std::string_view label, int text_colour);

  void set_text_colour(int digit) { text_colour_ = digit; }
  [[nodiscard]] int text_colour() const { return text_colour_; }

  // The whole screen anew, the cursor at the document's.
  void redraw(const Document& doc);
  // What changed since the screen last matched the document: text rows, the status line's
  // fields, the cursor. A notice shown since the last update is taken away first.
  void update(const Document& doc);

  // A short notice in colour 4 at row 3, column 38, shown by the next update and taken away
  // by the first one after that is not given it again ("Color", "Text limit reached!").
  void notice(std::string_view text) { pending_notice_ = text; }
  void bell();

  // A prompt or message on a text row, in place of what the row showed; the row is repainted
  // from the document at the next update.
  void show_on_row(int row, std::string_view text);

 private:
  struct ShownRow {
    bool known = false;
    bool limit_bar = false;
    std::string text;
  };

  // A way along a row: bytes to send, after which the cursor stands at `column`, then `rewrite`
  // cells written again from there (they show what they already show).
  struct Across {
    std::string bytes;
    int column = 0;
    int rewrite = 0;
    [[nodiscard]] size_t cost() const { return bytes.size() + static_cast<size_t>(rewrite); }
  };
  // The cheapest way from column `from` to column `to` on a row, the row already reached.
  [[nodiscard]] Across across(int row, int from, int to) const;
  [[nodiscard]] bool may_rewrite(int row) const;
  [[nodiscard]] std::string cells_shown(int row, int column, int count) const;
  // Moves the cursor the cheapest way: a control sequence, line feeds, carriage return,
  // backspaces, or cells written again.
  void move_to(int row, int column);
  void write(std::string_view text);  // text bytes at the cursor, no colour codes
  void select(int colour_digit);
  void erase_to_end_of_row();
  void paint_row(int row, const Document& doc);
  void paint_status_fields(const Document& doc);
  void paint_notice();
  void draw_header();
  void draw_status(const Document& doc);
  [[nodiscard]] ShownRow& shown(int row);

  board::Board& board_;
  std::string title_;
  std::string label_;
  int text_colour_;

  std::array<ShownRow, 19> rows_;
  int shown_page_ = -1;
  bool shown_insert_ = true;
  bool shown_reflow_ = true;
  std::string shown_notice_;
  std::string pending_notice_;

  // The terminal's cursor and colour as the view last left them.
  bool cursor_known_ = false;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  int colour_ = -1;  // -1: not known
};

}  // namespace tw::editor
