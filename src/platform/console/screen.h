#pragma once
// The PC's text screen: 80 columns by 25, 43 or 50 rows of character cells, each a code page 437
// byte and an attribute (foreground in the low nibble, background in bits 4-6, blink in bit 7).
// It behaves as the board's BASIC run-time drives it: PRINT at the cursor with wrapping and
// scrolling inside the text window (VIEW PRINT), LOCATE, CLS of the window, COLOR, CSRLIN/POS.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::platform {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

[[nodiscard]] constexpr uint8_t make_attribute(int foreground, int background) {
  return static_cast<uint8_t>(((background & 7) << 4) | (foreground & 15) |
                              ((foreground & 16) ? 0x80 : 0));
}

class Screen {
 public:
  static constexpr int kColumns = 80;

  explicit Screen(int rows = 25);

  [[nodiscard]] int rows() const { return rows_; }
  // Cells and rows are 1-based, as LOCATE counts them.
  [[nodiscard]] const Cell& cell(int row, int column) const;
  // The 80 characters of a row, as bytes.
  [[nodiscard]] std::string row_text(int row) const;
  // Every cell, row by row: the whole screen at once, to compare two screens.
  [[nodiscard]] const std::vector<Cell>& cells() const { return cells_; }

  // PRINT of bytes at the cursor, without a line break at the end. Printable bytes (and the
  // glyphs of control codes) go into cells in the current colour; at column 80 the cursor wraps
  // to the next row. CR moves to column 1 of the next row, LF likewise (an LF straight after a CR
  // adds nothing), BEL rings the bell, BS moves one column left, TAB moves to the next tab stop
  // (columns 9, 17, ...). A line break on the bottom row of the text window scrolls the window.
  void print(std::string_view bytes);
  // The line break that ends a PRINT statement without a trailing semicolon.
  void new_line();

  // LOCATE row, column (clamped to the screen).
  void locate(int row, int column);
  void set_cursor_visible(bool visible);
  void set_cursor_shape(int start_line, int stop_line);
  [[nodiscard]] bool cursor_visible() const { return cursor_visible_; }
  [[nodiscard]] int cursor_row() const { return row_; }     // CSRLIN
  [[nodiscard]] int cursor_column() const { return col_; }  // POS(0)

  // COLOR foreground (0-15, 16-31 blinking), background (0-7; higher values wrap).
  void color(int foreground, int background);
  void set_attribute(uint8_t attr) { attr_ = attr; }
  [[nodiscard]] uint8_t attribute() const { return attr_; }

  // VIEW PRINT top TO bottom: the rows PRINT scrolls. Reset is the whole screen.
  void view_print(int top, int bottom);
  void view_print_reset() { view_print(1, rows_); }
  [[nodiscard]] int window_top() const { return top_; }
  [[nodiscard]] int window_bottom() const { return bottom_; }

  // CLS: blanks the text window in the current colour and puts the cursor at its top left.
  void cls();

  // Direct cell access for the console device and the status area.
  void put(int row, int column, uint8_t ch, uint8_t attr);
  void fill(int row, int first_column, int last_column, uint8_t ch, uint8_t attr);
  void scroll_up(int top, int bottom, uint8_t fill_attr);
  void scroll_down(int top, int bottom, uint8_t fill_attr);
  void clear_all(uint8_t attr);

  // Rings when BEL is printed (the speaker's short beep).
  void set_bell(std::function<void()> bell) { bell_ = std::move(bell); }
  void ring_bell() const {
    if (bell_) bell_();
  }

  // A listener for every byte written as text (PRINT, line breaks as "\n", and what the console
  // device draws), for transcripts in tests. Cell writes are not reported.
  void set_text_listener(std::function<void(std::string_view)> listener) {
    listener_ = std::move(listener);
  }
  void report_text(std::string_view bytes) const {
    if (listener_) listener_(bytes);
  }

  // Counts every change, so a renderer can tell whether to draw.
  [[nodiscard]] uint64_t version() const { return version_; }

 private:
  Cell& at(int row, int column);
  void line_feed();

  int rows_;
  std::vector<Cell> cells_;
  int row_ = 1;
  int col_ = 1;
  int top_ = 1;
  int bottom_;
  uint8_t attr_ = 0x07;
  bool cursor_visible_ = true;
  int cursor_start_ = 6;
  int cursor_stop_ = 7;
  bool last_was_cr_ = false;
  std::function<void()> bell_;
  std::function<void(std::string_view)> listener_;
  uint64_t version_ = 0;
};

}  // namespace tw::platform
