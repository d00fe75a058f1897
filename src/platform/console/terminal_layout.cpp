/*
 * Decides where the PC screen and the host's status text go on a terminal, and composes that text.
 * plan_console turns the terminal's size into a layout, and host_area_lines takes that layout to
 * fill either one line below the screen or a wrapped column to its right. Both work from their
 * arguments alone and keep no state between calls.
 */
#include <algorithm>

#include "platform/console/console_chords.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/console/terminal_console.h"

namespace tw::platform {
namespace {

// Breaks text at blanks into lines of at most width bytes (a word longer than that is cut).
void wrap_into(std::vector<std::string>& lines, const std::string& text, size_t width) {
  // Width must be at least 1, or the cutting loop below would never shorten the word;
  // host_area_lines returns early for a width of 0 or less.
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    // The last word has no blank after it, so npos is clamped to the end of the text.
    const size_t end = std::min(text.find(' ', i), text.size());
    std::string word = text.substr(i, end - i);
    i = end + 1;
    // At width 10 a word of 25 bytes gives two full lines, and its last 5 bytes start a line that
    // later words may join.
    while (word.size() > width) {
      if (!line.empty()) lines.push_back(std::move(line));
      line.clear();
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    // Runs of blanks give empty words, so they shrink to one blank.
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
}

}  // namespace

ConsoleLayout plan_console(int term_rows, int term_columns, int screen_rows) {
  ConsoleLayout layout;
  term_rows = std::max(term_rows, 0);
  term_columns = std::max(term_columns, 0);
  layout.shown_rows = std::min(term_rows, screen_rows);
  layout.shown_columns = std::min(term_columns, Screen::kColumns);
  // Clipping does not rule out a host area: a tall but narrow terminal still gets the line below.
  layout.clipped = term_rows < screen_rows || term_columns < Screen::kColumns;
  if (term_rows > screen_rows && term_columns > 0) {
    layout.host = ConsoleLayout::HostPlace::kBelow;
    layout.host_row = screen_rows;
    layout.host_column = 0;
    layout.host_width = term_columns;
    layout.host_height = 1;
  } else if (term_columns >= kHostRightColumns && term_rows > 0) {
    // Also reached when the terminal has fewer rows than the screen. If kColumns is 80, 120
    // columns give column 82 and width 38.
    layout.host = ConsoleLayout::HostPlace::kRight;
    layout.host_row = 0;
    layout.host_column = Screen::kColumns + 2;
    layout.host_width = term_columns - layout.host_column;
    layout.host_height = term_rows;
  }
  return layout;
}

std::vector<std::string> host_area_lines(const HostStatus& status, const ConsoleLayout& layout,
                                         int term_rows, int term_columns, int screen_rows) {
  std::vector<std::string> lines;
  if (layout.host == ConsoleLayout::HostPlace::kNone || layout.host_width <= 0) return lines;
  const std::string lock = std::string("SCROLL LOCK ") + (status.scroll_lock ? "on" : "off") +
                           " (" + std::string(kScrollLockKeyName) + "/" +
                           std::string(kSecondBindingF12) + ")";
  const std::string keys = "F1/" + std::string(kSecondBindingF1) + " hot keys, F5/" +
                           std::string(kSecondBindingF5) + " quiet page, F10/" +
                           std::string(kSecondBindingF10) + " throw off";
  std::string small;
  if (layout.clipped) {
    small = "Too small: terminal " + std::to_string(term_columns) + "x" +
            std::to_string(term_rows) + ", screen " + std::to_string(Screen::kColumns) + "x" +
            std::to_string(screen_rows);
  }
  const auto width = static_cast<size_t>(layout.host_width);
  if (layout.host == ConsoleLayout::HostPlace::kBelow) {
    // One line: the lock first, the size warning next, then the line's state and the notes
    // that fit whole.
    std::string line = " " + lock;
    if (!small.empty()) line += "   " + small;
    if (!status.line.empty()) line += "   " + status.line;
    for (const std::string& note : status.notes) {
      // The 3 is the separator. A note that doesn't fit is passed over, and a shorter one after it
      // may still go in.
      if (line.size() + 3 + note.size() <= width) line += "   " + note;
    }
    line += "   " + keys;
    // The cut falls on the right, so the key list goes first and the lock state last.
    if (line.size() > width) line.resize(width);
    lines.push_back(std::move(line));
    return lines;
  }
  wrap_into(lines, lock, width);
  if (!small.empty()) {
    lines.emplace_back();
    wrap_into(lines, small, width);
  }
  if (!status.line.empty()) {
    lines.emplace_back();
    wrap_into(lines, status.line, width);
  }
  for (const std::string& note : status.notes) {
    // Wrapped at its blanks, a note still has each word whole; a word wider than the area
    // would be cut, so such a note is left out.
    bool fits = true;
    // Splits at blanks just as wrap_into does, so the two agree on what a word is.
    for (size_t i = 0; i < note.size();) {
      const size_t end = std::min(note.find(' ', i), note.size());
      fits = fits && end - i <= width;
      i = end + 1;
    }
    if (!fits) continue;
    lines.emplace_back();
    wrap_into(lines, note, width);
  }
  lines.emplace_back();
  wrap_into(lines, keys, width);
  // Rows are dropped from the bottom, again starting with the key list.
  if (lines.size() > static_cast<size_t>(layout.host_height)) {
    lines.resize(static_cast<size_t>(layout.host_height));
  }
  return lines;
}

}  // namespace tw::platform
