/*
 * Holds the cell grid, the cursor and the text window. Printed text goes through print(), which
 * hands each line break and wrap to line_feed(), so scrolling is decided in one place and moves
 * only the window's rows. The direct cell calls leave the cursor where it is. Whatever alters
 * cells or the cursor raises version_, which a renderer compares with the last value it drew.
 */
#include "platform/console/screen.h"

#include <algorithm>
#include <stdexcept>

namespace tw::platform {

Screen::Screen(int rows)
    : rows_(rows), cells_(static_cast<size_t>(rows) * kColumns), bottom_(rows) {
  if (rows != 25 && rows != 43 && rows != 50) {
    throw std::invalid_argument("the PC screen has 25, 43 or 50 rows");
  }
}

// Out-of-range positions read the nearest edge cell, so this is safe for unchecked input, unlike
// at().
const Cell& Screen::cell(int row, int column) const {
  row = std::clamp(row, 1, rows_);
  column = std::clamp(column, 1, kColumns);
  return cells_[static_cast<size_t>(row - 1) * kColumns + static_cast<size_t>(column - 1)];
}

// Unchecked: callers must keep row and column in range. Row 2, column 1 is index 80.
Cell& Screen::at(int row, int column) {
  return cells_[static_cast<size_t>(row - 1) * kColumns + static_cast<size_t>(column - 1)];
}

std::string Screen::row_text(int row) const {
  std::string text;
  text.reserve(kColumns);
  for (int c = 1; c <= kColumns; ++c)
    text.push_back(static_cast<char>(cell(row, c).ch));
  return text;
}

void Screen::line_feed() {
  col_ = 1;
  // Only the window's bottom row scrolls; a cursor placed below the window steps down without
  // moving its text.
  if (row_ == bottom_) {
    scroll_up(top_, bottom_, attr_);
  } else if (row_ < rows_) {
    ++row_;
  } else {
    // Below the window on the last row: the window scrolls and the cursor joins its bottom.
    scroll_up(top_, bottom_, attr_);
    row_ = bottom_;
  }
  ++version_;
}

void Screen::print(std::string_view bytes) {
  report_text(bytes);
  for (const char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    const bool after_cr = last_was_cr_;
    // Cleared for each byte, so only an LF directly after a CR is swallowed, even when the two
    // come in separate print() calls.
    last_was_cr_ = false;
    switch (b) {
      case 7:
        ring_bell();
        continue;
      case 8:
        if (col_ > 1) --col_;
        ++version_;
        continue;
      case 9: {
        // Column 9 goes to 17; column 73 gives 81, past the edge, and so breaks the line.
        const int next_stop = ((col_ - 1) / 8 + 1) * 8 + 1;
        if (next_stop > kColumns) {
          line_feed();
        } else {
          while (col_ < next_stop)
            at(row_, col_++) = Cell{' ', attr_};
          ++version_;
        }
        continue;
      }
      case 10:
        if (!after_cr) line_feed();
        continue;
      case 13:
        line_feed();
        last_was_cr_ = true;
        continue;
      default:
        break;
    }
    at(row_, col_) = Cell{b, attr_};
    ++version_;
    // The wrap happens as soon as column 80 is filled, so col_ is valid for the next write;
    // filling the window's last cell scrolls at once.
    if (++col_ > kColumns) line_feed();
  }
}

void Screen::new_line() {
  report_text("\n");
  last_was_cr_ = false;
  line_feed();
}

void Screen::locate(int row, int column) {
  row_ = std::clamp(row, 1, rows_);
  col_ = std::clamp(column, 1, kColumns);
  last_was_cr_ = false;
  ++version_;
}

void Screen::set_cursor_visible(bool visible) {
  cursor_visible_ = visible;
  ++version_;
}

void Screen::set_cursor_shape(int start_line, int stop_line) {
  cursor_start_ = start_line;
  cursor_stop_ = stop_line;
  ++version_;
}

void Screen::color(int foreground, int background) {
  attr_ = make_attribute(foreground, background);
}

void Screen::view_print(int top, int bottom) {
  top = std::clamp(top, 1, rows_);
  // Clamping against the adjusted top keeps at least one row: 30 to 10 on 25 rows becomes 25 to
  // 25.
  bottom = std::clamp(bottom, top, rows_);
  top_ = top;
  bottom_ = bottom;
}

void Screen::cls() {
  for (int r = top_; r <= bottom_; ++r)
    fill(r, 1, kColumns, ' ', attr_);
  row_ = top_;
  col_ = 1;
  last_was_cr_ = false;
  ++version_;
}

void Screen::put(int row, int column, uint8_t ch, uint8_t attr) {
  if (row < 1 || row > rows_ || column < 1 || column > kColumns) return;
  at(row, column) = Cell{ch, attr};
  ++version_;
}

void Screen::fill(int row, int first_column, int last_column, uint8_t ch, uint8_t attr) {
  if (row < 1 || row > rows_) return;
  first_column = std::max(first_column, 1);
  last_column = std::min(last_column, kColumns);
  for (int c = first_column; c <= last_column; ++c)
    at(row, c) = Cell{ch, attr};
  ++version_;
}

void Screen::scroll_up(int top, int bottom, uint8_t fill_attr) {
  top = std::clamp(top, 1, rows_);
  bottom = std::clamp(bottom, top, rows_);
  // Copies from the top down, so each row is read before it is overwritten; a one-row range is
  // just blanked.
  for (int r = top; r < bottom; ++r) {
    std::copy_n(&at(r + 1, 1), kColumns, &at(r, 1));
  }
  fill(bottom, 1, kColumns, ' ', fill_attr);
}

void Screen::scroll_down(int top, int bottom, uint8_t fill_attr) {
  top = std::clamp(top, 1, rows_);
  bottom = std::clamp(bottom, top, rows_);
  // Runs from the bottom up, as the other order would repeat the top row all the way down.
  for (int r = bottom; r > top; --r) {
    std::copy_n(&at(r - 1, 1), kColumns, &at(r, 1));
  }
  fill(top, 1, kColumns, ' ', fill_attr);
}

void Screen::clear_all(uint8_t attr) {
  std::fill(cells_.begin(), cells_.end(), Cell{' ', attr});
  ++version_;
}

}  // namespace tw::platform
