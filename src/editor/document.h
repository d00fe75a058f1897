#pragma once
// The full-screen editor's document: its lines, the cursor, the page shown, and the operations
// of the keys and commands, apart from any screen. The view (screen_view.h) draws whatever the
// document holds; tests and the fuzz target drive the document alone.
//
// A page shows 19 lines on screen rows 5 to 23; a page step is 14 lines, so row 5 shows line
// page * 14 + 1 and the last 5 rows of a page are the first 5 of the next.
//
// Invariants after every operation: the lines hold only text bytes (code page 437 from 32 up,
// not 127), none is longer than 78 characters, lines past max are empty, the cursor is on a line
// from 1 to max in a column from 1 to 79 (79 only after typing the 78th character) and at most one
// past the end of its line, and the cursor's line is on the page.

#include <string>
#include <string_view>
#include <vector>

#include "editor/line_flow.h"

namespace tw::editor {

inline constexpr int kPageStep = 14;
inline constexpr int kFirstTextRow = 5;
inline constexpr int kLastTextRow = 23;

// An edit that would have pushed text off the last line is refused whole.
enum class Edit { kDone, kNoRoom };

// What ENTER did: the line it ended (the one to examine as a command), and whether no room was
// left for the new line it wanted (the cursor then just moved on, or stayed for a split).
struct Enter {
  int ended_line = 0;  // 0: the line was not ended (a split without room)
  bool no_room = false;
};

class Document {
 public:
  // An empty document of max lines (1 to 45), insert and reflow on.
  explicit Document(int max_lines);
  // Existing text in its stored form (see text_forms.h): colour codes become "|", a "|" of the
  // text "||"; reflow starts off. Lines longer
  // than 78 characters are broken at a blank (the rest goes on a new line below) rather than cut;
  // lines that no longer fit below max are counted in lost_on_load().
  Document(int max_lines, const std::vector<std::string>& stored_lines);

  [[nodiscard]] int max_lines() const { return max_; }
  // Line n as shown (1 to max); empty for any other n.
  [[nodiscard]] const std::string& line(int n) const;
  [[nodiscard]] int line_number() const { return line_; }
  [[nodiscard]] int column() const { return column_; }
  [[nodiscard]] int page() const { return page_; }
  // The screen row of the cursor's line (5 to 23).
  [[nodiscard]] int row() const { return line_ - page_ * kPageStep + kFirstTextRow - 1; }
  [[nodiscard]] bool insert_mode() const { return insert_; }
  [[nodiscard]] bool reflow_mode() const { return reflow_; }
  [[nodiscard]] int last_line_with_text() const;
  [[nodiscard]] int lost_on_load() const { return lost_on_load_; }

  // Cursor keys.
  void up();
  void down();
  void right();
  void left();
  void home();
  void end();
  void word_left();
  void word_right();
  void page_up();
  void page_down();

  // Typing: a text byte at the cursor, inserted or overwriting; a line grown past the width
  // wraps. On the last line a character that would not fit is refused.
  Edit type(char c);
  Edit tab();
  void delete_char();  // under the cursor
  void backspace();
  void delete_word();  // to the next blank, or the run of blanks at the cursor
  void blank_line();
  void delete_line();    // kept for undelete_line
  Edit insert_line();    // an empty line at the cursor
  Edit undelete_line();  // the line last deleted, at the cursor
  void centre_line();
  void toggle_insert() { insert_ = !insert_; }
  void toggle_reflow() { reflow_ = !reflow_; }
  Enter enter();

  // Commands.
  void set_line(int n, std::string_view shown);
  // Empties the document and returns to page 0, line 1.
  void clear();
  // Lines 1 to max in their stored form (trailing blanks removed, "|" as byte 3, "||" as "|").
  [[nodiscard]] std::vector<std::string> stored_lines() const;

 private:
  std::string& current() { return lines_[static_cast<size_t>(line_)]; }
  [[nodiscard]] size_t index() const { return static_cast<size_t>(column_ - 1); }
  void go_to_line(int n);  // keeps the column, trims the line left, pads the line entered
  void to_end_of_previous_line();
  void show_cursor_line();  // turns the page until the cursor's line is on it
  void clamp_column();
  // Applies an edit to a copy of the lines and keeps it only if no text fell off the end.
  Edit commit_wrap(Lines lines, TextPoint cursor);
  Edit open_line_at(int n, std::string text);
  void reflow_after_delete();

  int max_;
  Lines lines_;  // 0 unused, 1 to max, max + 1 always empty
  int line_ = 1;
  int column_ = 1;
  int page_ = 0;
  bool insert_ = true;
  bool reflow_ = true;
  std::string deleted_line_;
  int lost_on_load_ = 0;
};

}  // namespace tw::editor
