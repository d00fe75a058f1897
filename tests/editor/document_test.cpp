// The full-screen document alone: typing, wrapping and reflow, the line operations, the cursor
// and the pages, loading and saving.
#include "editor/document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tw::editor {
namespace {

void type(Document& doc, std::string_view text) {
  for (const char c : text) {
    if (c == '\r') {
      (void)doc.enter();
    } else {
      ASSERT_EQ(doc.type(c), Edit::kDone) << "at " << c;
    }
  }
}

// Words of the given length separated by blanks, until the text is `length` long.
std::string words(size_t length, char letter = 'w', size_t word = 4) {
  std::string text;
  while (text.size() < length)
    text += (text.empty() ? "" : " ") + std::string(word, letter);
  return text.substr(0, length);
}

std::vector<std::string> lines_of(const Document& doc, int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i)
    lines.push_back(doc.line(i));
  return lines;
}

TEST(Document, TypingPastTheWidthMovesTheLastWordDown) {
  Document doc(45);
  const std::string line = std::string(70, 'a') + " hello";  // 76 characters
  type(doc, line + "xx");
  EXPECT_EQ(doc.line(1), line + "xx");
  type(doc, "y");  // the 79th character
  EXPECT_EQ(doc.line(1), std::string(70, 'a'));
  EXPECT_EQ(doc.line(2), "helloxxy");
  EXPECT_EQ(doc.line_number(), 2);
  EXPECT_EQ(doc.column(), 9) << "typing goes on after the word that moved";
}

TEST(Document, AWrapInsideAParagraphKeepsTheNextParagraphApart) {
  const std::string first = words(78);
  Document doc(45, {first, "tail of the paragraph", " New paragraph"});
  doc.home();
  type(doc, "X");  // the line is now 79 long, the cursor on line 1
  EXPECT_EQ(lines_of(doc, 5),
            (std::vector<std::string>{"X" + words(74), "www tail of the paragraph", "",
                                      " New paragraph", ""}))
      << "the overflow joins the next line; an empty line goes in before the indented one";
  EXPECT_EQ(doc.line_number(), 1);
  EXPECT_EQ(doc.column(), 2);
  // Typing in the middle of a word does not split it.
  EXPECT_EQ(doc.line(1).find(' '), 5u);
}

TEST(Document, AWrapCascadesThroughFullLinesAndTheCursorFollowsItsText) {
  Document doc(45, {words(78, 'a'), words(78, 'b'), words(78, 'c')});
  type(doc, "zzzzzz ");  // at the start of line 1: each key pushes words down every full line
  EXPECT_EQ(doc.line(1).substr(0, 7), "zzzzzz ");
  for (int n = 1; n <= 4; ++n)
    EXPECT_LE(doc.line(n).size(), 78u) << n;
  EXPECT_EQ(doc.line(2)[0], 'a');
  EXPECT_EQ(doc.line(3)[0], 'b');
  EXPECT_EQ(doc.line(4).find_first_not_of("c "), std::string::npos)
      << "the last words of line 3 start line 4: " << doc.line(4);
  EXPECT_FALSE(doc.line(4).empty());
  EXPECT_EQ(doc.line_number(), 1);
  EXPECT_EQ(doc.column(), 8);
}

TEST(Document, TextIsNeverPushedOffTheLastLine) {
  // The last allowed line is full: the wrap would push its last word off, so the key is refused
  // and nothing changes.
  Document doc(3, {words(78, 'a'), words(78, 'b'), words(78, 'c')});
  const std::vector<std::string> before = lines_of(doc, 3);
  EXPECT_EQ(doc.type('x'), Edit::kNoRoom);
  EXPECT_EQ(lines_of(doc, 3), before);

  // On the last line itself a 79th character is not taken.
  Document last(2, {"", std::string(78, 'q')});
  last.down();
  last.end();
  last.right();
  EXPECT_EQ(last.type('x'), Edit::kNoRoom);
  EXPECT_EQ(last.line(2), std::string(78, 'q'));

  // Lines that move down need an empty last line.
  Document full(3, {"one", "two", "three"});
  EXPECT_EQ(full.insert_line(), Edit::kNoRoom);
  full.right();
  const Enter split = full.enter();
  EXPECT_EQ(split.ended_line, 0);
  EXPECT_TRUE(split.no_room);
  EXPECT_EQ(lines_of(full, 3), (std::vector<std::string>{"one", "two", "three"}));
  full.end();
  const Enter at_end = full.enter();  // no room for the empty line: the cursor just moves on
  EXPECT_EQ(at_end.ended_line, 1);
  EXPECT_TRUE(at_end.no_room);
  EXPECT_EQ(full.line_number(), 2);
}

TEST(Document, ReflowPullsWordsUpAfterADeletionUntilTheParagraphEnds) {
  Document text(45, {"short line here", "cc dd", "ee", "", "ff"});
  text.toggle_reflow();  // loaded text starts with reflow off
  ASSERT_TRUE(text.reflow_mode());
  text.end();
  text.backspace();
  EXPECT_EQ(lines_of(text, 4), (std::vector<std::string>{"short line her cc dd ee", "", "ff", ""}))
      << "lines emptied on the way are removed; the empty line ends the paragraph";

  // As many whole words as fit.
  Document part(45, {std::string(70, 'a'), "bb cccccccc dd"});
  part.toggle_reflow();
  part.end();
  part.backspace();
  EXPECT_EQ(lines_of(part, 3),
            (std::vector<std::string>{std::string(69, 'a') + " bb", "cccccccc dd", ""}));

  // With reflow off nothing is pulled up.
  part.toggle_reflow();
  part.end();
  part.backspace();
  EXPECT_EQ(lines_of(part, 2),
            (std::vector<std::string>{std::string(69, 'a') + " b", "cccccccc dd"}));
}

TEST(Document, EnterSplitsOpensOrMovesOn) {
  Document doc(45);
  type(doc, "hello world");
  for (int i = 0; i < 5; ++i)
    doc.left();
  Enter e = doc.enter();  // inside the line: split
  EXPECT_EQ(e.ended_line, 1);
  EXPECT_EQ(lines_of(doc, 3), (std::vector<std::string>{"hello", "world", ""}));
  EXPECT_EQ(doc.line_number(), 2);
  doc.up();
  doc.end();
  e = doc.enter();  // at the end, the next line has text: an empty line goes in
  EXPECT_EQ(lines_of(doc, 3), (std::vector<std::string>{"hello", "", "world"}));
  EXPECT_EQ(doc.line_number(), 2);
  doc.toggle_insert();
  e = doc.enter();  // overwrite: just the next line
  EXPECT_EQ(doc.line_number(), 3);
  EXPECT_EQ(lines_of(doc, 3), (std::vector<std::string>{"hello", "", "world"}));

  Document one(2);
  one.down();
  type(one, "last");
  e = one.enter();  // the last line: no new line, the line is still ended
  EXPECT_EQ(e.ended_line, 2);
  EXPECT_EQ(one.line_number(), 2);
  EXPECT_EQ(one.column(), 5);
}

TEST(Document, LineOperations) {
  Document doc(45, {"alpha beta  gamma", "second"});
  for (int i = 0; i < 6; ++i)
    doc.right();
  doc.delete_word();  // "beta " goes
  EXPECT_EQ(doc.line(1), "alpha  gamma");
  doc.delete_word();  // the run of blanks
  EXPECT_EQ(doc.line(1), "alpha gamma");
  doc.delete_word();  // no blank after: cut at the cursor
  EXPECT_EQ(doc.line(1), "alpha ");

  doc.delete_line();
  EXPECT_EQ(doc.line(1), "second");
  doc.down();
  EXPECT_EQ(doc.undelete_line(), Edit::kDone);
  EXPECT_EQ(lines_of(doc, 3), (std::vector<std::string>{"second", "alpha", ""}));
  doc.blank_line();
  EXPECT_EQ(doc.line(2), "");
}

TEST(Document, CentreTabAndTheirLimits) {
  Document doc(45);
  type(doc, "  centre me  ");
  doc.centre_line();
  EXPECT_EQ(doc.line(1), std::string(35, ' ') + "centre me");  // 39 - 9 / 2
  doc.down();
  type(doc, "|1red|0 and |2yellow|0 || pipe");
  doc.centre_line();  // colour markers do not count; "||" shows one character
  EXPECT_EQ(doc.line(2), std::string(39 - 21 / 2, ' ') + "|1red|0 and |2yellow|0 || pipe");

  // The blanks stop at the width instead of cutting the text.
  std::string marked_text(30, 'x');
  for (int i = 0; i < 20; ++i)
    marked_text += "|1";
  Document marked(45);
  type(marked, marked_text);
  marked.centre_line();
  EXPECT_EQ(marked.line(1), std::string(8, ' ') + marked_text);

  Document tabs(45);
  EXPECT_EQ(tabs.tab(), Edit::kDone);  // column 1: indent by 9
  EXPECT_EQ(tabs.column(), 10);
  type(tabs, "ab");  // column 12
  EXPECT_EQ(tabs.tab(), Edit::kDone);
  EXPECT_EQ(tabs.column(), 20);
  EXPECT_EQ(tabs.line(1), std::string(9, ' ') + "ab" + std::string(8, ' '));
}

TEST(Document, CursorKeysStayInsideTheLinesAndColumns) {
  Document doc(45, {"one two three", "x"});
  doc.end();
  EXPECT_EQ(doc.column(), 14);
  doc.word_left();
  EXPECT_EQ(doc.column(), 9);
  doc.word_left();
  EXPECT_EQ(doc.column(), 5);
  doc.word_right();
  EXPECT_EQ(doc.column(), 9);
  doc.end();
  doc.word_right();  // at the end: the next line
  EXPECT_EQ(doc.line_number(), 2);
  EXPECT_EQ(doc.column(), 1);
  doc.left();  // column 1: the end of the line above
  EXPECT_EQ(doc.line_number(), 1);
  EXPECT_EQ(doc.column(), 14);
  for (int i = 0; i < 100; ++i)
    doc.right();
  EXPECT_EQ(doc.column(), 78);
  EXPECT_EQ(doc.line(1).size(), 77u) << "moving past the end adds blanks";
  doc.down();  // the column stays; the line entered is padded up to it
  EXPECT_EQ(doc.line(2).size(), 77u);
  doc.up();
  EXPECT_EQ(doc.line(2), "x") << "the line left is trimmed";
  for (int i = 0; i < 100; ++i)
    doc.up();
  EXPECT_EQ(doc.line_number(), 1);
  doc.home();
  doc.backspace();  // column 1 of line 1: nothing
  EXPECT_EQ(doc.line_number(), 1);
  EXPECT_EQ(doc.column(), 1);
}

TEST(Document, PagesTurnAtTheEdgesOfTheWindow) {
  Document doc(45);
  for (int i = 0; i < 18; ++i)
    doc.down();
  EXPECT_EQ(doc.row(), 23);
  doc.right();
  doc.down();  // past row 23: the next page, row 10, column 1
  EXPECT_EQ(doc.page(), 1);
  EXPECT_EQ(doc.line_number(), 20);
  EXPECT_EQ(doc.row(), 10);
  EXPECT_EQ(doc.column(), 1);
  for (int i = 0; i < 5; ++i)
    doc.up();
  EXPECT_EQ(doc.row(), 5);
  doc.up();  // above row 5: the page before, row 18
  EXPECT_EQ(doc.page(), 0);
  EXPECT_EQ(doc.row(), 18);

  doc.page_up();  // below row 13: 9 rows up
  EXPECT_EQ(doc.line_number(), 5);
  doc.page_up();  // on the first page: row 5
  EXPECT_EQ(doc.line_number(), 1);
  doc.page_down();
  doc.page_down();
  doc.page_down();  // 28: row 18 of page 1
  EXPECT_EQ(doc.line_number(), 28);
  EXPECT_EQ(doc.page(), 1);
  doc.page_up();  // row 18 is below 13: 9 rows up on the same page
  doc.page_up();  // row 9: the page before, the line 9 back
  EXPECT_EQ(doc.line_number(), 10);
  EXPECT_EQ(doc.page(), 0);
  for (int i = 0; i < 5; ++i)
    doc.page_down();
  EXPECT_EQ(doc.line_number(), 45) << "near the end: the last line";
  EXPECT_EQ(doc.page(), 2);

  // Typing near the bottom row turns the page first.
  Document bottom(45);
  for (int i = 0; i < 18; ++i)
    bottom.down();
  type(bottom, std::string(77, 'z'));
  EXPECT_EQ(bottom.page(), 0);
  type(bottom, "z");
  EXPECT_EQ(bottom.page(), 1);
  EXPECT_EQ(bottom.row(), 9);
}

TEST(Document, LoadingShowsColourCodesAndKeepsLongLines) {
  const std::vector<std::string> stored{
      "\x03"
      "4red\x03"
      "0 text",
      "", "tab\there"};
  Document doc(45, stored);
  EXPECT_FALSE(doc.reflow_mode());
  EXPECT_EQ(doc.line(1), "|4red|0 text");
  EXPECT_EQ(doc.line(3), "tab     here");
  std::vector<std::string> saved = doc.stored_lines();
  saved.resize(3);
  EXPECT_EQ(saved, (std::vector<std::string>{"\x03"
                                             "4red\x03"
                                             "0 text",
                                             "", "tab     here"}));

  // A line wider than the window (the line editor's 79 columns and colour codes) is broken at a
  // blank, the rest going on a new line below.
  const std::string wide = words(79, 'a') +
                           " \x03"
                           "1end";
  Document broken(45, {wide, "next"});
  EXPECT_EQ(broken.line(1), words(79, 'a').substr(0, 74));
  EXPECT_EQ(broken.line(2), "aaaa |1end");
  EXPECT_EQ(broken.line(3), "next");
  EXPECT_EQ(broken.lost_on_load(), 0);

  Document short_of_room(2, {wide, "next"});
  EXPECT_EQ(short_of_room.lost_on_load(), 1);
  Document trailing(2, {wide, "", ""});
  EXPECT_EQ(trailing.lost_on_load(), 0) << "empty lines at the end are no loss";
}

TEST(Document, SavedFormKeepsEmptyLinesBeforeTheText) {
  Document doc(45);
  doc.down();
  doc.down();
  type(doc, "third|2 line  ");
  EXPECT_EQ(doc.last_line_with_text(), 3);
  const std::vector<std::string> saved = doc.stored_lines();
  ASSERT_EQ(saved.size(), 45u);
  EXPECT_EQ(saved[0], "");
  EXPECT_EQ(saved[1], "");
  EXPECT_EQ(saved[2],
            "third\x03"
            "2 line");
}

}  // namespace
}  // namespace tw::editor
