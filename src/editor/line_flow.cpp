/*
 * Moves words down when a line overflows and up when there is room again. Both directions keep the
 * number of elements in `lines` unchanged, and both treat an empty line or one starting with a
 * blank as the end of the paragraph.
 */
#include "editor/line_flow.h"

#include <algorithm>

#include "editor/text_forms.h"
#include "store/kit/fixed_text.h"

namespace tw::editor {

namespace {

constexpr size_t kWidth = kLineWidth;
constexpr size_t kFirstBreakIndex = 39;  // column 40

// Inserts an empty line before line k when line max has no text to lose.
bool open_line(Lines& lines, int k, int max) {
  if (!is_blank(lines[static_cast<size_t>(max)])) return false;
  // Taking out line max before the insert leaves the spare element after it in place.
  lines.erase(lines.begin() + max);
  lines.insert(lines.begin() + k, std::string());
  return true;
}

}  // namespace

// The line must not be empty, or size() - 1 would wrap round. wrap_lines calls it just for lines
// over 78 characters.
LineBreak break_point(std::string_view line) {
  const size_t last = std::min(line.size() - 1, kWidth);  // column 79 at most
  for (size_t i = last + 1; i-- > kFirstBreakIndex;) {
    if (line[i] == ' ') return {i, i + 1};
  }
  return {kWidth, kWidth};
}

bool wrap_lines(Lines& lines, int from, int max, TextPoint& cursor) {
  const auto at = [&lines](int n) -> std::string& { return lines[static_cast<size_t>(n)]; };
  for (int k = from + 1; k <= max && !at(k).empty(); ++k) {
    if (at(k)[0] == ' ') {
      if (!open_line(lines, k, max)) return false;
      break;
    }
  }
  int last_touched = from;
  for (int i = from; i <= max && at(i).size() > kWidth; ++i) {
    std::string& line = at(i);
    // The last line has nowhere to send its overflow, so only blanks may be cut off.
    if (i == max) {
      if (!is_blank(std::string_view(line).substr(kWidth))) return false;
      line.resize(kWidth);
      break;
    }
    const LineBreak cut = break_point(line);
    const std::string moved = store::rtrim(std::string_view(line).substr(cut.moved_from));
    line.resize(cut.keep);
    std::string& next = at(i + 1);
    if (!moved.empty()) next = is_blank(next) ? moved : moved + " " + next;
    if (cursor.line == i) {
      // With a break at index 74, moved_from is 75, and a cursor at 77 lands at index 2 of the
      // next line.
      if (cursor.index >= cut.moved_from) {
        cursor.line = i + 1;
        cursor.index -= cut.moved_from;
      } else {
        cursor.index = std::min(cursor.index, line.size());
      }
    }
    last_touched = i + 1;
  }
  for (int i = from; i <= last_touched; ++i) {
    // The cursor's line keeps its trailing blanks, so a blank just typed is not lost.
    if (i != cursor.line) at(i) = store::rtrim(at(i));
  }
  cursor.index = std::min(cursor.index, at(cursor.line).size());
  return true;
}

void reflow_lines(Lines& lines, int from, int max) {
  int i = from;
  while (i < max) {
    std::string& next = lines[static_cast<size_t>(i) + 1];
    if (next.empty() || next[0] == ' ') return;
    std::string line = store::rtrim(lines[static_cast<size_t>(i)]);
    size_t taken = 0;  // how much of next has gone up
    bool pulled = false;
    while (taken < next.size()) {
      const size_t end = std::min(next.find(' ', taken), next.size());
      const size_t word = end - taken;
      // A line of 70 characters takes a word of 7, making 78, but not one of 8.
      const size_t joined = line.size() + (line.empty() ? 0 : 1) + word;
      if (joined > kWidth) break;
      if (!line.empty()) line += ' ';
      line.append(next, taken, word);
      pulled = true;
      // Blanks after the word are skipped, or the rest would look like a new paragraph.
      taken = next.find_first_not_of(' ', end);
      if (taken == std::string::npos) taken = next.size();
    }
    if (!pulled) return;
    lines[static_cast<size_t>(i)] = line;
    // i stays, so the same line goes on to pull from the line that moved up.
    if (taken >= next.size()) {
      lines.erase(lines.begin() + i + 1);
      lines.insert(lines.begin() + max + 1, std::string());
    } else {
      next.erase(0, taken);
      ++i;
    }
  }
}

}  // namespace tw::editor
