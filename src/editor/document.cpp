/*
 * Keeps an editor's text as numbered lines with a cursor of line, column and page, and carries out
 * each key as a move or an edit. The vector has two elements more than the line limit: element 0
 * stays empty for reads out of range, text sits in 1 to max_, and one spare follows. Columns count
 * from 1 while index() counts from 0. Typing and tabbing work on a copy that replaces the text
 * only if the wrapped result fits. Opening or deleting a line pairs an erase with an insert, so
 * the vector's size stays fixed.
 */
#include "editor/document.h"

#include <algorithm>

#include "editor/editor.h"
#include "editor/text_forms.h"
#include "store/kit/fixed_text.h"

namespace tw::editor {

namespace {

constexpr int kLastCursorColumn = kLineWidth;  // where cursor keys stop
constexpr int kPageUpFromRow = 13;
constexpr int kPageJump = 9;
constexpr size_t kCentreBelow = 76;
constexpr int kCentreColumn = 39;
constexpr int kTabFromColumn = 2;
constexpr int kTabToColumn = 69;
constexpr size_t kIndent = 9;

std::string trim_both(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return store::rtrim(text.substr(first));
}

// Text bytes only, at most the width: what any line of the document may hold.
std::string clean_line(std::string_view text) {
  // Filtering comes before the cut, so dropped bytes do not count towards the width.
  std::string line;
  for (const char c : text) {
    if (is_text_byte(c)) line += c;
  }
  if (line.size() > kLineWidth) line.resize(kLineWidth);
  return line;
}

}  // namespace

// A limit of 0 or less becomes 1, so there is at least one line to put the cursor on.
Document::Document(int max_lines)
    : max_(std::clamp(max_lines, 1, kMostLines)), lines_(static_cast<size_t>(max_) + 2) {}

Document::Document(int max_lines, const std::vector<std::string>& stored_lines)
    : Document(max_lines) {
  // Turned off for loaded text, so a deletion does not pull the following lines together.
  reflow_ = false;
  Lines loaded;
  for (const std::string& stored : stored_lines) {
    std::string shown = shown_form(stored);
    // A stored line wider than the screen is split as often as needed. Whatever lies between keep
    // and moved_from is dropped at the break.
    while (shown.size() > kLineWidth) {
      const LineBreak cut = break_point(shown);
      loaded.push_back(store::rtrim(std::string_view(shown).substr(0, cut.keep)));
      shown.erase(0, cut.moved_from);
    }
    loaded.push_back(std::move(shown));
  }
  // Empty lines at the end are dropped before counting, so they are not reported as lost. With
  // room for 100 and 103 loaded, the last 2 empty, 101 remain and 1 is lost.
  while (!loaded.empty() && loaded.back().empty())
    loaded.pop_back();
  const size_t kept = std::min(loaded.size(), static_cast<size_t>(max_));
  std::move(loaded.begin(), loaded.begin() + static_cast<long>(kept), lines_.begin() + 1);
  lost_on_load_ = static_cast<int>(loaded.size() - kept);
}

const std::string& Document::line(int n) const {
  if (n < 1 || n > max_) return lines_[0];  // element 0 stays empty
  return lines_[static_cast<size_t>(n)];
}

int Document::last_line_with_text() const {
  for (int n = max_; n >= 1; --n) {
    if (!is_blank(lines_[static_cast<size_t>(n)])) return n;
  }
  return 0;
}

// The cursor's row follows from its line and the page, so turning the page by one at a time brings
// the row back into the text area.
void Document::show_cursor_line() {
  while (row() > kLastTextRow)
    ++page_;
  while (row() < kFirstTextRow)
    --page_;
}

void Document::clamp_column() {
  // The cursor may stand one past the last character, where typing appends.
  const int end = static_cast<int>(current().size()) + 1;
  column_ = std::clamp(column_, 1, std::min(end, kLineWidth + 1));
}

void Document::go_to_line(int n) {
  // The line being left is trimmed before line_ changes, because current() follows line_. The line
  // entered is then padded up to the cursor: arriving at column 10 on a 4-character line fills it
  // to 9 characters. Those blanks go again when the cursor moves on.
  current() = store::rtrim(current());
  line_ = std::clamp(n, 1, max_);
  column_ = std::min(column_, kLastCursorColumn);
  std::string& entered = current();
  if (entered.size() < index()) entered.resize(index(), ' ');
  show_cursor_line();
}

void Document::up() {
  if (line_ > 1) go_to_line(line_ - 1);
}

void Document::down() {
  if (line_ >= max_) return;
  // Moving off the bottom row turns the page, and the cursor then starts at the left edge.
  if (row() == kLastTextRow) column_ = 1;
  go_to_line(line_ + 1);
}

void Document::right() {
  if (column_ >= kLastCursorColumn) return;
  std::string& s = current();
  if (index() >= s.size()) s += ' ';
  ++column_;
}

void Document::left() {
  if (column_ > 1) {
    --column_;
  } else {
    to_end_of_previous_line();
  }
}

void Document::to_end_of_previous_line() {
  if (line_ == 1) return;
  // Set first so that go_to_line has nothing to pad; end() then finds the real end of the text.
  column_ = 1;
  go_to_line(line_ - 1);
  end();
}

void Document::home() {
  column_ = 1;
}

void Document::end() {
  current() = store::rtrim(current());
  column_ = std::min(static_cast<int>(current().size()) + 1, kLastCursorColumn);
}

void Document::word_left() {
  // From column 2 this steps to column 1, and from column 1 to the end of the line before. Further
  // right it skips blanks and then the word: in "one two", column 7 goes to column 5, and column 5
  // to column 1.
  if (column_ <= 2) {
    left();
    return;
  }
  const std::string& s = current();
  size_t i = index();
  while (i > 0 && s[i - 1] == ' ')
    --i;
  while (i > 0 && s[i - 1] != ' ')
    --i;
  column_ = static_cast<int>(i) + 1;
}

void Document::word_right() {
  const std::string& s = current();
  size_t i = index();
  // Behind the last word the cursor goes to the start of the next line; on the last line it stays.
  if (i >= store::rtrim(s).size()) {
    if (line_ < max_) {
      column_ = 1;
      go_to_line(line_ + 1);
    }
    return;
  }
  while (i < s.size() && s[i] != ' ')
    ++i;
  while (i < s.size() && s[i] == ' ')
    ++i;
  column_ = std::min(static_cast<int>(i) + 1, kLastCursorColumn);
}

void Document::page_up() {
  if (row() > kPageUpFromRow) {
    go_to_line(line_ - kPageJump);
  } else if (page_ > 0) {
    --page_;
    go_to_line(line_ - kPageJump);
  } else {
    go_to_line(1);
  }
}

void Document::page_down() {
  go_to_line(max_ - line_ > kPageJump ? line_ + kPageJump : max_);
}

// Nothing in the document is changed until the wrap has succeeded, so kNoRoom leaves the text and
// cursor alone. Only the cursor's line is checked, as that is the one the edit made longer.
Edit Document::commit_wrap(Lines lines, TextPoint cursor) {
  if (lines[static_cast<size_t>(cursor.line)].size() > kLineWidth &&
      !wrap_lines(lines, cursor.line, max_, cursor)) {
    return Edit::kNoRoom;
  }
  lines_ = std::move(lines);
  line_ = cursor.line;
  column_ = static_cast<int>(cursor.index) + 1;
  show_cursor_line();
  return Edit::kDone;
}

Edit Document::type(char c) {
  if (!is_text_byte(c)) return Edit::kDone;
  const std::string& s = current();
  // Only appending and inserting make the line longer; overwriting inside it keeps its length, and
  // so causes no wrap by itself.
  const bool appends = index() >= s.size();
  const size_t length = appends || insert_ ? s.size() + 1 : s.size();
  // Near the bottom the page turns first, so the wrap happens where the caller can see it.
  if (row() == kLastTextRow && (column_ == kLineWidth || length > kLineWidth - 1)) ++page_;

  Lines lines = lines_;
  std::string& typed = lines[static_cast<size_t>(line_)];
  if (appends) {
    typed += c;
  } else if (insert_) {
    typed.insert(index(), 1, c);
  } else {
    typed[index()] = c;
  }
  return commit_wrap(std::move(lines), {line_, index() + 1});
}

Edit Document::tab() {
  Lines lines = lines_;
  std::string& s = lines[static_cast<size_t>(line_)];
  size_t to = index();
  // In column 1 the line is indented by 9 blanks, which puts the cursor in column 10. From columns
  // 2 to 69 blanks are inserted up to the next multiple of 10: column 13 gets 7 and ends at 20,
  // column 20 gets 10 and ends at 30. Further right the key does nothing.
  if (column_ == 1) {
    s.insert(0, kIndent, ' ');
    to = kIndent;
  } else if (column_ >= kTabFromColumn && column_ <= kTabToColumn) {
    const size_t blanks = static_cast<size_t>(10 - column_ % 10);
    if (s.size() < index()) s.resize(index(), ' ');
    s.insert(index(), blanks, ' ');
    to = index() + blanks;
  } else {
    return Edit::kDone;
  }
  return commit_wrap(std::move(lines), {line_, to});
}

void Document::reflow_after_delete() {
  if (reflow_) reflow_lines(lines_, line_, max_);
  clamp_column();
}

void Document::delete_char() {
  std::string& s = current();
  if (index() >= s.size()) return;
  s.erase(index(), 1);
  reflow_after_delete();
}

void Document::backspace() {
  // At the left edge the cursor just goes to the end of the line before; the two lines are not
  // joined.
  if (column_ == 1) {
    to_end_of_previous_line();
    return;
  }
  --column_;
  std::string& s = current();
  if (index() < s.size()) s.erase(index(), 1);
  reflow_after_delete();
}

void Document::delete_word() {
  std::string& s = current();
  const size_t i = index();
  if (i >= s.size()) return;
  // On a blank, the blanks up to the next word go; on a word, the rest of it and one blank behind
  // it. In "one two", deleting at the o leaves "two", while deleting at the blank leaves "onetwo".
  if (s[i] == ' ') {
    const size_t word = s.find_first_not_of(' ', i);
    s.erase(i, word == std::string::npos ? std::string::npos : word - i);
  } else {
    const size_t gap = s.find(' ', i);
    s.erase(i, gap == std::string::npos ? std::string::npos : gap - i + 1);
  }
  reflow_after_delete();
}

void Document::blank_line() {
  current().clear();
  column_ = 1;
}

// The text is kept for undelete_line. Erasing moves the later lines up by one, and the empty
// string added at the end restores the vector's size.
void Document::delete_line() {
  deleted_line_ = store::rtrim(current());
  lines_.erase(lines_.begin() + line_);
  lines_.insert(lines_.begin() + max_ + 1, std::string());
  column_ = 1;
}

Edit Document::open_line_at(int n, std::string text) {
  // The last line is the one pushed out to make room, so it has to be blank. Erasing it before the
  // insert leaves the spare element behind it in place.
  if (!is_blank(lines_[static_cast<size_t>(max_)])) return Edit::kNoRoom;
  lines_.erase(lines_.begin() + max_);
  lines_.insert(lines_.begin() + n, std::move(text));
  column_ = 1;
  return Edit::kDone;
}

Edit Document::insert_line() {
  return open_line_at(line_, std::string());
}

Edit Document::undelete_line() {
  return open_line_at(line_, deleted_line_);
}

void Document::centre_line() {
  const std::string text = trim_both(current());
  // Text of 76 characters or more is left as it is, blanks included. A shorter one with 20 visible
  // characters gets 39 - 10 = 29 blanks in front.
  if (text.size() >= kCentreBelow) return;
  // The blanks stop short of the width rather than cut the text.
  const int wanted = kCentreColumn - visible_length(text) / 2;
  const int room = static_cast<int>(kLineWidth - text.size());
  current() = std::string(static_cast<size_t>(std::clamp(wanted, 0, room)), ' ') + text;
  clamp_column();
}

Enter Document::enter() {
  std::string& s = current();
  if (line_ == max_) return {line_, false};
  Enter result{line_, false};
  if (insert_ && index() < store::rtrim(s).size()) {
    if (!is_blank(lines_[static_cast<size_t>(max_)])) return {0, true};
    std::string rest = s.substr(index());
    s = store::rtrim(std::string_view(s).substr(0, index()));
    lines_.erase(lines_.begin() + max_);
    lines_.insert(lines_.begin() + line_ + 1, std::move(rest));
  } else if (insert_ && !is_blank(lines_[static_cast<size_t>(line_) + 1])) {
    result.no_room = open_line_at(line_ + 1, std::string()) == Edit::kNoRoom;
  }
  column_ = 1;
  go_to_line(line_ + 1);
  return result;
}

void Document::set_line(int n, std::string_view shown) {
  if (n < 1 || n > max_) return;
  lines_[static_cast<size_t>(n)] = clean_line(shown);
  if (n == line_) clamp_column();
}

// The line kept by delete_line is not cleared, so undelete_line can still bring it back.
void Document::clear() {
  for (std::string& line : lines_)
    line.clear();
  line_ = 1;
  column_ = 1;
  page_ = 0;
}

// Gives max_ entries, blank lines included, so a caller who wants only the text needs
// last_line_with_text as well.
std::vector<std::string> Document::stored_lines() const {
  std::vector<std::string> stored;
  for (int n = 1; n <= max_; ++n)
    stored.push_back(stored_form(lines_[static_cast<size_t>(n)]));
  return stored;
}

}  // namespace tw::editor
