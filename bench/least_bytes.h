#pragma once
// The fewest bytes an ANSI terminal without insert or delete character (and without scrolling
// regions) needs to go from one screen to another: the yardstick the editor benchmark holds its
// bytes per key against.
//
// The screens are what the caller's terminal shows (cells and cursor, drawn by an ANSI
// interpreter fed with what the caller received). The changed cells are visited in reading
// order; each is written once (one byte), and between them the cursor takes the cheapest of:
// ESC [ row ; col H; line feeds or ESC [ n B down; ESC [ n A up; backspaces, ESC [ n D, or a
// carriage return back; ESC [ n C forward, or the cells between written again when they already
// show the current colour. Where the rest of a row becomes blank, ESC [ K may clear it. A
// change of colour costs the board's own colour sequence for it. The cursor then goes to where
// the new screen has it. Bells are not counted.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "platform/console/ansi_console.h"
#include "platform/console/screen.h"
#include "terminal/colour_codes.h"

namespace tw::bench {

inline constexpr int kRows = 24;
inline constexpr int kColumns = 80;

struct ScreenShot {
  std::array<std::array<platform::Cell, kColumns + 1>, kRows + 1> cells{};  // [row][column]
  int row = 1;
  int column = 1;
  uint8_t attribute = 7;
};

inline ScreenShot shoot(const platform::Screen& screen) {
  ScreenShot shot;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c)
      shot.cells[static_cast<size_t>(r)][static_cast<size_t>(c)] = screen.cell(r, c);
  }
  shot.row = screen.cursor_row();
  shot.column = screen.cursor_column();
  shot.attribute = screen.attribute();
  return shot;
}

class LeastBytes {
 public:
  LeastBytes() {
    // What each of the board's colour sequences sets, and what it costs.
    for (const char selector : std::string("0123456789:")) {
      platform::Screen scratch(25);
      platform::AnsiConsole ansi(scratch);
      const std::string_view sequence = terminal::colour_for(selector).ansi;
      ansi.write(sequence);
      auto [at, added] = colour_cost_.emplace(scratch.attribute(), sequence.size());
      if (!added) at->second = std::min(at->second, sequence.size());
    }
  }

  [[nodiscard]] size_t operator()(const ScreenShot& before, const ScreenShot& after) const {
    size_t cost = 0;
    int row = before.row;
    int column = before.column;
    uint8_t attribute = before.attribute;
    for (int r = 1; r <= kRows; ++r) {
      const auto& was = before.cells[static_cast<size_t>(r)];
      const auto& now = after.cells[static_cast<size_t>(r)];
      int tail = kColumns + 1;  // from here on the new row is blank on black
      while (tail > 1 && blank(now[static_cast<size_t>(tail - 1)]))
        --tail;
      for (int c = 1; c <= kColumns; ++c) {
        if (same(was[static_cast<size_t>(c)], now[static_cast<size_t>(c)])) continue;
        cost += move(after, attribute, row, column, r, c);
        row = r;
        column = c;
        if (c >= tail && erase_pays(was, now, c)) {
          if ((attribute >> 4) != 0) {
            cost += colour(7);
            attribute = 7;
          }
          cost += 3;  // ESC [ K
          break;
        }
        const uint8_t wanted = now[static_cast<size_t>(c)].attr;
        if (wanted != attribute && !(blank(now[static_cast<size_t>(c)]) && (attribute >> 4) == 0)) {
          cost += colour(wanted);
          attribute = wanted;
        }
        cost += 1;
        column = c + 1;
      }
    }
    return cost + move(after, attribute, row, column, after.row, after.column);
  }

 private:
  static bool blank(const platform::Cell& cell) {
    return (cell.ch == ' ' || cell.ch == 0) && (cell.attr >> 4) == 0;
  }
  static bool same(const platform::Cell& a, const platform::Cell& b) {
    return a == b || (blank(a) && blank(b));
  }
  // An erase beats writing blanks over what is left to clear.
  static bool erase_pays(const auto& was, const auto& now, int from) {
    int last = from;
    for (int c = from; c <= kColumns; ++c) {
      if (!same(was[static_cast<size_t>(c)], now[static_cast<size_t>(c)])) last = c;
    }
    return last - from + 1 > 3;
  }
  [[nodiscard]] size_t colour(uint8_t attribute) const {
    const auto at = colour_cost_.find(attribute);
    return at == colour_cost_.end() ? 8 : at->second;
  }
  static size_t digits(int n) { return std::to_string(n).size(); }
  static size_t csi(int n) { return n == 1 ? 3 : 3 + digits(n); }

  // Forward along row r from column `from` to `to`: ESC [ n C, or the cells written again.
  static size_t forward(const ScreenShot& screen, uint8_t attribute, int r, int from, int to) {
    if (to <= from) return 0;
    bool rewritable = true;
    for (int c = from; c < to && rewritable; ++c)
      rewritable = screen.cells[static_cast<size_t>(r)][static_cast<size_t>(c)].attr == attribute;
    const size_t n = static_cast<size_t>(to - from);
    return rewritable ? std::min(n, csi(to - from)) : csi(to - from);
  }

  static size_t move(const ScreenShot& screen, uint8_t attribute, int row, int column, int r,
                     int c) {
    if (row == r && column == c) return 0;
    const size_t absolute = c == 1 ? 3 + digits(r) : 4 + digits(r) + digits(c);
    size_t vertical = 0;
    if (r > row) vertical = std::min(static_cast<size_t>(r - row), csi(r - row));
    if (r < row) vertical = csi(row - r);
    size_t horizontal = 0;
    const size_t home = 1 + forward(screen, attribute, r, 1, c);
    if (column > kColumns) {
      horizontal = home;  // past the last column: only a carriage return is sure
    } else if (c < column) {
      horizontal = std::min({static_cast<size_t>(column - c), csi(column - c), home});
    } else {
      horizontal = std::min(forward(screen, attribute, r, column, c), home);
    }
    return std::min(absolute, vertical + horizontal);
  }

  std::map<uint8_t, size_t> colour_cost_;
};

}  // namespace tw::bench
