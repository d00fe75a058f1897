/*
 * Puts files on the simulated drive, shows them by full path or bare name, and compares the text
 * on the local screen with the bytes the caller receives. Plain text has its line ends and colour
 * codes translated, while an ANSI file passes through unchanged and has the status redrawn. Page
 * length 0 keeps More prompts away unless a test sets its own.
 */
#include "terminal/text_display.h"

#include "support/test_pc.h"
#include "terminal/response_range.h"
#include "terminal_fixture.h"

namespace tw::terminal {
namespace {

class TextDisplayTest : public TerminalTest {
 protected:
  TextDisplayTest() {
    board.config.text_directory = "C:\\TWBBS\\TEXT\\";
    board.user.page_length = 0;
    screen().set_text_listener([this](std::string_view bytes) { shown_ += bytes; });
    board.redraw_status = [this](board::Board&) { ++status_redraws_; };
  }
  void write(std::string_view dos_path, std::string_view bytes) {
    test_pc.write_file(dos_path, bytes);
  }

  std::string shown_;
  int status_redraws_ = 0;
};

TEST_F(TextDisplayTest, LineEndsOfEveryKindShowTheSame) {
  go_remote();
  // In "four\n\r\nsix" the LF ends a line and the CR LF after it ends an empty one; LF CR is not
  // taken as a pair. The last line has no line end in the file but is given one.
  write("C:\\TWBBS\\TEXT\\NEWS.TXT", "one\rtwo\nthree\r\nfour\n\r\nsix");
  show_file(board, "c:\\twbbs\\text\\news.txt", 1);
  EXPECT_EQ(shown_, "\none\ntwo\nthree\nfour\n\nsix\n");
  EXPECT_EQ(received(), "\r\none\r\ntwo\r\nthree\r\nfour\r\n\r\nsix\r\n");
  EXPECT_EQ(status_redraws_, 0);
}

TEST_F(TextDisplayTest, MissingOrEmptyFilesAreNotFound) {
  write("C:\\TWBBS\\TEXT\\EMPTY.TXT", "");
  show_file(board, "c:\\twbbs\\text\\nope.txt", 1);
  show_file(board, "C:\\TWBBS\\TEXT\\EMPTY.TXT", 1);
  show_file(board, "C:\\TWBBS\\TEXT\\BAD NAME+.TXT", 1);
  EXPECT_EQ(shown_,
            "\nFilename 'C:\\TWBBS\\TEXT\\NOPE.TXT' not found!\n"
            "\nFilename 'C:\\TWBBS\\TEXT\\EMPTY.TXT' not found!\n"
            "\nFilename 'C:\\TWBBS\\TEXT\\BAD NAME+.TXT' not found!\n");
  // Looking for a missing file must not create it.
  EXPECT_FALSE(test_pc.file_exists("C:\\TWBBS\\TEXT\\NOPE.TXT"));
}

TEST_F(TextDisplayTest, ColourCodesInAPlainFile) {
  go_remote();
  // The literal is split after \x03 because a hex escape takes in all hex digits that follow, and
  // the 4 would become part of it.
  write("C:\\TWBBS\\TEXT\\INFO.TXT",
        "\x03"
        "4red\x03"
        "0 text\r\n");
  show_file(board, "C:\\TWBBS\\TEXT\\INFO.TXT", 1);
  EXPECT_EQ(received(), "\r\n\x1b[0;31;1mred\x1b[0m text\r\n");
  EXPECT_EQ(attr(2, 1), 0x0C);
  board.user.ansi = 0;
  show_file(board, "C:\\TWBBS\\TEXT\\INFO.TXT", 1);
  EXPECT_EQ(received(), "\r\nred text\r\n");
}

TEST_F(TextDisplayTest, AnAnsiFileGoesOutByteForByte) {
  go_remote();
  board.user.page_length = 3;
  const std::string art =
      "\x1b[2J\x1b[1;33mSun\r\n\x1b[0mplain\x03"
      "4\r\nlast\r\n";
  write("C:\\TWBBS\\TEXT\\LOGON.ANS", art);
  show_named_file(board, "LOGON");
  // Lines holding ESC [ do not count: with a page of three and the counter starting at 1, only
  // the last line counts and no More prompt comes.
  EXPECT_EQ(received(), "\r\n" + art + "\x1b[0m\r\n");
  EXPECT_EQ(status_redraws_, 1);
  EXPECT_EQ(cells(1, 1, 3), "Sun");  // drawn by the console device
  EXPECT_EQ(attr(1, 1), 0x0E);
}

TEST_F(TextDisplayTest, AFileThatBeginsWithAColourCodeIsShownWithColours) {
  go_remote();
  write("C:\\TWBBS\\TEXT\\MENU.ANS",
        "\x03"
        "5green\r\n");
  // The first byte decides, not the .ANS extension: the colour code is translated and no status
  // redraw follows.
  show_file(board, "C:\\TWBBS\\TEXT\\MENU.ANS", 1);
  EXPECT_EQ(received(), "\r\n\x1b[0;32;1mgreen\r\n");
  EXPECT_EQ(status_redraws_, 0);
}

TEST_F(TextDisplayTest, NamedFileByTheCallersEmulation) {
  write("C:\\TWBBS\\TEXT\\LOGOFF.ASC", "plain bye\r\n");
  write("C:\\TWBBS\\TEXT\\LOGOFF.ANS", "\x1b[1mfancy bye\r\n");
  board.user.ansi = 0;
  show_named_file(board, "LOGOFF");
  EXPECT_NE(shown_.find("plain bye"), std::string::npos);
  EXPECT_EQ(shown_.find("fancy"), std::string::npos);
}

TEST_F(TextDisplayTest, AVeryLongLineIsShownInPieces) {
  std::string big(10 * 1024 * 1024, 'y');
  write("C:\\TWBBS\\TEXT\\BIG.TXT", big + "\r\nend\r\n");
  big.clear();
  int breaks = 0;
  // This listener replaces the one that gathers text, so the 10 MB are not collected a second
  // time.
  screen().set_text_listener([&breaks](std::string_view bytes) {
    if (bytes == "\n") ++breaks;
  });
  show_file(board, "C:\\TWBBS\\TEXT\\BIG.TXT", 1);
  // The 10 MB line comes in pieces, each ending a line, and the file's last line still shows.
  EXPECT_GT(breaks, 100);
  // The cursor is already on the line after the last one. The blank after "end" shows that no y is
  // left over in that column.
  EXPECT_EQ(cells(screen().cursor_row() - 1, 1, 4), "end ");
}

}  // namespace
}  // namespace tw::terminal
