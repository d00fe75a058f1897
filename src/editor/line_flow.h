#pragma once
// How words flow between the lines of a full-screen document: the wrap when a line grows past
// the width, and the reflow that pulls words up again after a deletion. Both work on the lines
// alone (element 0 unused, 1 to max the document, max + 1 kept empty), so that a document can try
// an edit on a copy and keep it only when no text falls off the end.

#include <string>
#include <string_view>
#include <vector>

namespace tw::editor {

inline constexpr int kLineWidth = 78;  // characters a full-screen line holds

using Lines = std::vector<std::string>;

// Where a line that is too long breaks: `keep` characters stay, the text from `moved_from` on
// goes to the next line. The break is at the last blank in columns 40 to 79 (the blank itself
// goes); with none there, everything past column 78 moves.
struct LineBreak {
  size_t keep = 0;
  size_t moved_from = 0;
};
[[nodiscard]] LineBreak break_point(std::string_view line);

// The cursor as a line number and a 0-based index into the line (the column less one).
struct TextPoint {
  int line = 1;
  size_t index = 0;
};

// Wraps the lines from `from` down after line `from` grew past the width. When a following line
// of the same paragraph begins with a blank, an empty line goes in before it first, so the
// overflow cannot run into the next paragraph. Each line too long gives its last words to the
// start of the next (joined with one blank, or as the whole next line when that was empty);
// lines other than the cursor's lose their trailing blanks. The cursor follows the text it was
// in. False when text would fall off line max: then `lines` is left half wrapped and the caller
// must drop it.
[[nodiscard]] bool wrap_lines(Lines& lines, int from, int max, TextPoint& cursor);

// Pulls words up into line `from` and the lines after it while the next line continues the
// paragraph (it has text and does not begin with a blank): as many whole words as fit in the
// width, joined with one blank, until a line gives nothing. A line emptied that way is removed.
void reflow_lines(Lines& lines, int from, int max);

}  // namespace tw::editor
