// The sysop edits a text file through the full-screen editor.
#include "editor/text_file_edit.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor_fixture.h"
#include "platform/console/keyboard.h"

namespace tw::editor {
namespace {

using testing::Dialogue;

// The edit runs inside a Dialogue while the test types keys at it, so the fixture holds the path
// that the running edit reads.
class TextFileEditTest : public EditorTest {
 protected:
  static constexpr const char* kFile = "C:\\TWBBS\\TEXT\\DAILY.TXT";

  // The lambda captures `this` and reads `path_` when it runs, so the path outlives this call. A
  // second call overwrites it: let the earlier dialogue end first, as the tests here do.
  [[nodiscard]] Dialogue edit_file(std::string path = kFile) {
    path_ = std::move(path);
    return Dialogue(test_pc, [this](platform::Pc&) { edit_text_file(board, path_); });
  }
  static std::string numbered_lines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i)
      text += "line " + std::to_string(i) + "\r\n";
    return text;
  }

 private:
  std::string path_;
};

TEST_F(TextFileEditTest, AFileIsEditedAndWrittenBackWithItsColourCodes) {
  // A colour code is byte 3 and a digit. The literals are split after \x03 because a hex escape
  // takes every hex digit that follows: "\x034" would be the single character '4'.
  test_pc.write_file(kFile,
                     "\x03"
                     "4Red\x03"
                     "0 news\r\nsecond\r\ntype A.TXT | more\r\n");
  Dialogue d = edit_file();
  d.settle();
  EXPECT_EQ(cells(2, 1, 31), "Title:  c:\\twbbs\\text\\daily.txt");
  // The text starts on row 5. Byte 3 shows as a pipe, so a real pipe has to show doubled, as on
  // row 7, to be told apart when saving.
  EXPECT_EQ(trimmed_row(5), "|4Red|0 news");
  EXPECT_EQ(trimmed_row(7), "type A.TXT || more");
  EXPECT_EQ(cells(24, 62, 17), "Text File Editing");
  // Down and End reach the end of "second", where " line" is added; PgDn and Home then leave the
  // text, so that /s starts a line and counts as a command.
  d.type(platform::extended_key(platform::scan::kDown) +
         platform::extended_key(platform::scan::kEnd) + " line" +
         platform::extended_key(platform::scan::kPgDn) +
         platform::extended_key(platform::scan::kHome) + "/s\r");
  ASSERT_TRUE(d.expect("Saved!"));
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(test_pc.read_file(kFile),
            "\x03"
            "4Red\x03"
            "0 news\r\nsecond line\r\ntype A.TXT | more\r\n")
      << "colour codes come back as codes, a pipe as a pipe";
  // The log keeps the path in capitals as it was passed, though the title shows it in lower case.
  EXPECT_TRUE(
      board.activity.contains("\r\x03"
                              "4FileEdit->" +
                              std::string(kFile) +
                              "\x03"
                              "0"));
}

TEST_F(TextFileEditTest, AbortingLeavesTheFileAlone) {
  test_pc.write_file(kFile, "keep\r\n");
  Dialogue d = edit_file();
  // Enter ends the text line, so /a stands at the start of the next; the y typed later answers its
  // question.
  d.type("changed\r/a\r");
  d.settle();
  d.type("y");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(test_pc.read_file(kFile), "keep\r\n");
  EXPECT_FALSE(board.activity.contains("FileEdit->"));
}

TEST_F(TextFileEditTest, ALongerFileAsksFirstAndSavesItsFirst45Lines) {
  test_pc.write_file(kFile, numbered_lines(50));
  {
    // The scope ends this dialogue before the next one starts on the same PC and `path_`.
    Dialogue no = edit_file();
    ASSERT_TRUE(no.expect("Entire file not loaded.  Proceed anyway? [y/N]: "));
    // Enter alone takes the default, N.
    no.type("\r");
    ASSERT_TRUE(no.run_to_end());
    EXPECT_EQ(test_pc.read_file(kFile), numbered_lines(50));
  }
  Dialogue yes = edit_file();
  ASSERT_TRUE(yes.expect("Entire file not loaded.  Proceed anyway? [y/N]: "));
  // A full document has no empty line for a command: one typed before a line's text counts.
  yes.type("y/s\r");
  ASSERT_TRUE(yes.run_to_end());
  EXPECT_EQ(test_pc.read_file(kFile), numbered_lines(45));
}

TEST_F(TextFileEditTest, LongLinesAndControlBytesAreNamedBeforeTheyGo) {
  test_pc.write_file(kFile, std::string(90, 'w') + "\r\nbell\x07 here\tthere\r\n");
  Dialogue d = edit_file();
  ASSERT_TRUE(d.expect("Lines longer than 78 characters will be cut.  Proceed anyway? [y/N]: "));
  d.type("y");
  ASSERT_TRUE(d.expect("Control characters in the file will be dropped.  Proceed anyway? [y/N]: "));
  d.type("y");
  d.settle();
  d.type(platform::extended_key(platform::scan::kPgDn) + "/s\r");
  ASSERT_TRUE(d.run_to_end());
  // Of 90 w's 78 stay. The bell byte goes, but the tab becomes spaces up to the next multiple of
  // eight: "bell here" is 9 long, so 7 spaces bring it to 16.
  EXPECT_EQ(test_pc.read_file(kFile), std::string(78, 'w') + "\r\nbell here       there\r\n");
}

TEST_F(TextFileEditTest, TheLineEditorCanNotEditFiles) {
  board.user.editor_mode = 0;
  test_pc.write_file(kFile, "keep\r\n");
  Dialogue d = edit_file();
  ASSERT_TRUE(d.expect("Whoops!  You must be using a full-screen editor for this."));
  ASSERT_TRUE(d.run_to_end());
}

TEST_F(TextFileEditTest, AMissingFileStartsEmptyAndABadNameIsRefused) {
  Dialogue d = edit_file("C:\\TWBBS\\TEXT\\NEW.TXT");
  d.type("fresh\r/s\r");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(test_pc.read_file("C:\\TWBBS\\TEXT\\NEW.TXT"), "fresh\r\n");

  // The name has 13 characters before the dot and 4 after it, where DOS allows 8 and 3.
  Dialogue bad = edit_file("C:\\TWBBS\\TEXT\\TOO LONG NAME.TEXT");
  ASSERT_TRUE(bad.expect("not a file name the board can use."));
  ASSERT_TRUE(bad.run_to_end());
}

// A save killed at any moment leaves the old file or the new one, whole.
TEST(TextFileSave, SurvivesAKillAtAnyMoment) {
  testing::TestPc pc;
  const char* path = "C:\\TWBBS\\TEXT\\DAILY.TXT";
  // The two versions differ in letter, line length and line count, so a mixture or a cut file
  // equals neither.
  const std::vector<std::string> old_lines(45, std::string(78, 'o'));
  const std::vector<std::string> new_lines(30, std::string(60, 'n'));
  pc.write_file(path, "");
  save_text_file(pc.dos(), path, old_lines);
  const std::string old_bytes = pc.read_file(path);
  // The delay before the kill varies by round, from 200 microseconds up, to hit different moments
  // of a save: round 1 waits 297, round 16 waits 252.
  for (int round = 0; round < 40; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child never leaves this loop, so it can't go on into the checks below; only the kill
    // ends it.
    if (child == 0) {
      for (;;) {
        save_text_file(pc.dos(), path, new_lines);
        save_text_file(pc.dos(), path, old_lines);
      }
    }
    ::usleep(static_cast<useconds_t>(200 + round * 97 % 1500));
    ::kill(child, SIGKILL);
    // Waiting for the child makes sure that no save is still running when the file is loaded.
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::optional<LoadedTextFile> loaded = load_text_file(pc.dos(), path);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->lines == old_lines || loaded->lines == new_lines) << "round " << round;
  }
}

}  // namespace
}  // namespace tw::editor
