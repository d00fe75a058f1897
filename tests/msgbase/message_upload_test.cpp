/*
 * Follows an uploaded message from the file the sysop names to the lines a reader gets.
 * message_upload copies the file to the temporary path and reports its size class,
 * UploadLineReader cuts bytes into lines, and uploaded_lines also judges the escape sequences in
 * them. One table of sequences, each with its expected fate, is run whole and then cut at every
 * byte, so a line break can't change the verdict. The tests of sequences write the temporary file
 * directly and skip the copying step.
 */
#include "msgbase/message_upload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos_files.h"
#include "terminal/terminal_fixture.h"

namespace tw::msgbase {
namespace {

// The code under test gets this path from the board's file name table; upload_exists looks for the
// same file through the host's directory.
constexpr const char* kTemp = "C:\\TWBBS\\BATCH\\TEMPMSG.TXT";

class MessageUploadTest : public terminal::TerminalTest {
 protected:
  MessageUploadTest() {
    std::filesystem::create_directories(test_pc.drive_c() / "TWBBS" / "BATCH");
    board.files[store::FileNameTable::kTempMessage] = kTemp;
  }
  bool upload_exists() {
    return std::filesystem::exists(test_pc.drive_c() / "TWBBS" / "BATCH" / "TEMPMSG.TXT");
  }
  // Sends the bytes through a real file on the simulated drive, as the reader takes an open
  // DosFile, and gathers lines until it answers nothing.
  std::vector<std::string> lines_of(const std::string& bytes) {
    test_pc.write_file("C:\\IN.TXT", bytes);
    platform::DosFile file = pc->dos().open("C:\\IN.TXT", platform::OpenMode::kInput);
    store::UploadLineReader reader(file);
    std::vector<std::string> lines;
    while (std::optional<std::string> next = reader.next_line())
      lines.push_back(*next);
    return lines;
  }
};

TEST_F(MessageUploadTest, TheSysopCopiesAFileAndALimitOfItsLengthIsTooBig) {
  test_pc.write_file("C:\\NOTE.TXT", std::string(10, 'n'));
  // The keys are typed ahead and wait for the call: Y answers the question and the rest is the
  // file name.
  type("YC:\\NOTE.TXT\r");
  UploadResult result = message_upload(board, 11);
  EXPECT_TRUE(result.accepted);
  EXPECT_EQ(result.size, UploadSize::kBlock);
  EXPECT_EQ(test_pc.read_file(kTemp), std::string(10, 'n'));

  type("YC:\\NOTE.TXT\r");
  // The limit is exclusive: 10 bytes pass under a limit of 11 and are refused at 10.
  result = message_upload(board, 10);
  EXPECT_FALSE(result.accepted);
  EXPECT_NE(test_pc.screen_text().find("Sorry, the file you uploaded is too big."),
            std::string::npos);

  // One byte over the block limit turns the size class from kBlock to kFile, while the upload is
  // still accepted.
  test_pc.write_file("C:\\BIG.TXT", std::string(kBlockUploadLimit + 1, 'b'));
  type("YC:\\BIG.TXT\r");
  result = message_upload(board, 32767);
  EXPECT_TRUE(result.accepted);
  EXPECT_EQ(result.size, UploadSize::kFile);
  delete_upload(board);
  EXPECT_FALSE(upload_exists());
}

TEST_F(MessageUploadTest, RefusedAndMissingNamesCopyNothing) {
  // This file exists, so its refusal below cannot be put down to a missing file.
  test_pc.write_file("C:\\TWBBS\\USERS.@SC", "secret");
  for (const char* name :
       {"C:\\TWBBS\\USERS.@SC", "C:\\*.*", "C:\\MISSING.TXT", "C:\\..\\..\\X", "C:\\TWBBS"}) {
    type(std::string("Y") + name + "\r");
    const UploadResult result = message_upload(board, 3000);
    EXPECT_FALSE(result.accepted) << name;
    EXPECT_EQ(result.size, UploadSize::kNone) << name;
    EXPECT_FALSE(upload_exists()) << name;
  }
  EXPECT_NE(test_pc.screen_text().find("No file uploaded: document aborted."), std::string::npos);
}

TEST_F(MessageUploadTest, LongLinesAreSplitWithoutLosingACharacter) {
  std::string text(700, 'a');
  // A line without an end is cut after 301 characters, so 700 become 301, 301 and 98.
  EXPECT_EQ(lines_of(text), (std::vector<std::string>{std::string(301, 'a'), std::string(301, 'a'),
                                                      std::string(98, 'a')}));
  // A line feed after a carriage return adds no empty line, and a last line without an end is
  // still returned.
  EXPECT_EQ(lines_of("one\r\ntwo\rthree"), (std::vector<std::string>{"one", "two", "three"}));
  // Each return ends one line, empty or not; nothing follows the second, so there is no third
  // line.
  EXPECT_EQ(lines_of("\r\r"), (std::vector<std::string>{"", ""}));

  // Past 256 characters a line ends before an escape sequence and the next one resumes it.
  const std::string head(257, 'h');
  // The escape comes after 257 characters, so the line is cut in front of it. The reader adds a
  // cursor save to the first part and a restore to the second, which lets the text go on where it
  // stopped.
  const std::vector<std::string> cut = lines_of(head + "\x1B[1mbold\r");
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[0], head + "\x1B[s");
  EXPECT_EQ(cut[1], "\x1B[u\x1B[1mbold");
}

// What an upload's sequences become, whole and cut across two lines at every byte.
enum class Fate { kKept, kDropped, kBomb };
// The label appears only in failure messages; bytes is the sequence alone, and the tests put the
// text around it.
struct SequenceCase {
  const char* what;
  std::string bytes;
  Fate fate;
};

// Parameters alone don't settle a fate: "\x1B[0;36;1m" is kept, yet a question mark or a control
// character inside a colour sequence gets it dropped. The terminal reset is joined from two pieces
// because in "\x1Bc" the c would be read as another hex digit.
std::vector<SequenceCase> sequence_cases() {
  return {
      {"colour", "\x1B[0;36;1m", Fate::kKept},
      {"colour reset", "\x1B[m", Fate::kKept},
      {"colour by number", "\x1B[38:5:208m", Fate::kKept},
      {"cursor up", "\x1B[3A", Fate::kKept},
      {"cursor down", "\x1B[B", Fate::kKept},
      {"cursor right", "\x1B[12C", Fate::kKept},
      {"cursor left", "\x1B[2D", Fate::kKept},
      {"cursor to a place", "\x1B[10;20H", Fate::kKept},
      {"cursor to a place, f", "\x1B[1;1f", Fate::kKept},
      {"cursor saved", "\x1B[s", Fate::kKept},
      {"cursor restored", "\x1B[u", Fate::kKept},
      {"erase the screen", "\x1B[2J", Fate::kKept},
      {"erase the line", "\x1B[K", Fate::kKept},
      {"window title", "\x1B]0;owned\a", Fate::kDropped},
      {"clipboard write", "\x1B]52;c;cm0gLXJmIH4K\x1B\\", Fate::kDropped},
      {"hyperlink", "\x1B]8;;http://x/\x1B\\", Fate::kDropped},
      {"setting request", "\x1BP$qm\x1B\\", Fate::kDropped},
      {"application string", "\x1B_app\x1B\\", Fate::kDropped},
      {"privacy message", "\x1B^pm\x1B\\", Fate::kDropped},
      {"start of string", "\x1BXsos\x1B\\", Fate::kDropped},
      {"cursor report", "\x1B[6n", Fate::kDropped},
      {"status report", "\x1B[5n", Fate::kDropped},
      {"attributes", "\x1B[c", Fate::kDropped},
      {"attributes, secondary", "\x1B[>0c", Fate::kDropped},
      {"window title report", "\x1B[21t", Fate::kDropped},
      {"window resize", "\x1B[8;100;200t", Fate::kDropped},
      {"cursor hidden", "\x1B[?25l", Fate::kDropped},
      {"mouse reports", "\x1B[?1000h", Fate::kDropped},
      {"screen mode", "\x1B[=7h", Fate::kDropped},
      {"insert mode", "\x1B[4h", Fate::kDropped},
      {"scroll region", "\x1B[1;5r", Fate::kDropped},
      {"cursor shape", "\x1B[2 q", Fate::kDropped},
      {"private colour", "\x1B[?31m", Fate::kDropped},
      {"control inside", "\x1B[3\a1m", Fate::kDropped},
      {"terminal reset", std::string("\x1B") + 'c', Fate::kDropped},
      {"identify", "\x1BZ", Fate::kDropped},
      {"line drawing set", "\x1B(0", Fate::kDropped},
      {"screen alignment", "\x1B#8", Fate::kDropped},
      {"answerback", "\x05", Fate::kDropped},
      {"shift out", "\x0E", Fate::kDropped},
      {"shift in", "\x0F", Fate::kDropped},
      {"key redefinition", "\x1B[0;68;\"DIR\";13p", Fate::kBomb},
      {"key redefinition by numbers", "\x1B[65;66p", Fate::kBomb},
      {"key redefinition holding escapes", "\x1B[0;59;\"x\x1B[6n\x1B]0;t\a\";13p", Fate::kBomb},
  };
}

class UploadedSequenceTest : public MessageUploadTest {
 protected:
  // Must match the replacement line byte for byte, since expect_fate finds warnings by comparing
  // whole lines.
  static constexpr const char* kDefused = "\x1B[41;37;5;1m AN ANSI BOMB WAS DEFUSED HERE! \x1B[0m";

  // Each call overwrites the temporary file, so a test may call this again and again without
  // clearing up between cases.
  std::vector<std::string> uploaded(const std::string& bytes) {
    test_pc.write_file(kTemp, bytes);
    return uploaded_lines(board);
  }
  // The lines that came out, against what they must be had the sequence been kept or dropped.
  static void expect_fate(const SequenceCase& c, const std::vector<std::string>& lines,
                          const std::vector<std::string>& kept,
                          const std::vector<std::string>& dropped, const std::string& where) {
    // The caller supplies both outcomes and the fate picks one, so the loops over the table need
    // no branches of their own.
    switch (c.fate) {
      case Fate::kKept:
        EXPECT_EQ(lines, kept) << c.what << where;
        return;
      case Fate::kDropped:
        EXPECT_EQ(lines, dropped) << c.what << where;
        return;
      case Fate::kBomb:
        // The line the redefinition is found in gives way to the warning; nothing else of the
        // sequence comes out.
        ASSERT_EQ(lines.size(), dropped.size()) << c.what << where;
        // The line counts are equal by now, because ASSERT_EQ returns on a mismatch, so dropped[i]
        // stays in range below.
        size_t warnings = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
          // A cut redefinition may be replaced in either of its lines, so the warning is accepted
          // at any index and only the count is fixed.
          if (lines[i] == kDefused) {
            ++warnings;
          } else {
            EXPECT_EQ(lines[i], dropped[i]) << c.what << where;
          }
        }
        EXPECT_EQ(warnings, 1u) << c.what << where;
        return;
    }
  }
};

TEST_F(UploadedSequenceTest, ColourAndCursorMovesAloneReachTheReader) {
  // The angle brackets show that the text on both sides survives: a dropped sequence leaves "<>",
  // a kept one stands between them.
  for (const SequenceCase& c : sequence_cases())
    expect_fate(c, uploaded("<" + c.bytes + ">\r"), {"<" + c.bytes + ">"}, {"<>"}, "");
}

TEST_F(UploadedSequenceTest, ASequenceCutByALineEndIsJudgedWhole) {
  // A terminal goes on reading a sequence past the CR LF between two lines.
  for (const SequenceCase& c : sequence_cases()) {
    // Running from 1 to one below the size leaves at least one byte on each side of the break.
    for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
      const std::string upload = "<" + c.bytes.substr(0, cut) + "\r" + c.bytes.substr(cut) + ">";
      // A kept sequence moves as a whole to the line where it ends: "\x1B[K" cut after its first
      // byte comes out as "<" and then the full sequence with ">". A dropped one leaves the two
      // brackets on their own lines.
      expect_fate(c, uploaded(upload), {"<", c.bytes + ">"}, {"<", ">"},
                  ", cut after " + std::to_string(cut));
    }
  }
}

TEST_F(UploadedSequenceTest, ASequenceCutByTheLongestLineIsJudgedWhole) {
  // Long sequences that begin early enough (an escape past character 256 starts a new line)
  // and run past the 301st character.
  const std::vector<SequenceCase> cases = {
      {"long colour", "\x1B[" + std::string(60, '0') + ";36;1m", Fate::kKept},
      {"long window title", "\x1B]0;" + std::string(60, 't') + "\a", Fate::kDropped},
      {"long clipboard write", "\x1B]52;c;" + std::string(60, 'Q') + "\a", Fate::kDropped},
      {"long report request", "\x1B[" + std::string(60, '0') + "6n", Fate::kDropped},
      {"long key redefinition", "\x1B[0;68;\"" + std::string(60, 'd') + "\";13p", Fate::kBomb},
      {"long numeric redefinition", "\x1B[0;68" + std::string(60, ';') + "13p", Fate::kBomb},
  };
  for (const SequenceCase& c : cases) {
    // A cut of 45 gives a lead of 301 - 45 = 256 characters, the longest after which an escape
    // doesn't yet start a new line. A smaller cut would test that other rule instead.
    for (size_t cut = 45; cut < c.bytes.size(); ++cut) {
      // The lead and the first cut bytes of the sequence add up to 301, so the line's limit falls
      // exactly at the cut.
      const std::string lead(301 - cut, 'a');
      expect_fate(c, uploaded(lead + c.bytes + ">"), {lead, c.bytes + ">"}, {lead, ">"},
                  ", cut after " + std::to_string(cut));
    }
  }
}

TEST_F(UploadedSequenceTest, TextAroundSequencesStaysAndBombsAreLogged) {
  // A bell in plain text becomes an exclamation mark, and the letter p and the quote are ordinary
  // characters outside a sequence.
  EXPECT_EQ(uploaded("\x1B[1mHi\a there, p and \" are fine\r\x1B[2Jabc p\r"),
            (std::vector<std::string>{"\x1B[1mHi! there, p and \" are fine", "\x1B[2Jabc p"}));
  // An upload ending inside a sequence leaves none of it.
  EXPECT_EQ(uploaded("end\x1B[0;3"), (std::vector<std::string>{"end"}));
  // The unclosed title goes on past the line end and swallows "more", but that line still counts
  // and comes out empty.
  EXPECT_EQ(uploaded("end\x1B]0;never closed\rmore"), (std::vector<std::string>{"end", ""}));
  // This has to stand before the next upload, which writes a bomb entry to the same activity log.
  EXPECT_EQ(board.activity.text().find("BOMB"), std::string::npos);

  // The whole middle line gives way to the warning, including the harmless words before and after
  // the sequence; its neighbours stay as they were.
  EXPECT_EQ(uploaded("a\rkeys \x1B[0;68;\"DIR\";13p here\rz\r"),
            (std::vector<std::string>{"a", kDefused, "z"}));
  // The literal is broken after \x03 because the digit behind it would otherwise be read as part
  // of the hex escape.
  EXPECT_NE(board.activity.text().find("\r\x03"
                                       "9 AN ANSI BOMB ATTEMPT WAS MADE! \x03"
                                       "0"),
            std::string::npos);
  // The splitter's own cursor save and restore around a cut pass.
  const std::string head(257, 'h');
  // The cursor report is dropped from the second line, while the save and restore that the cut
  // adds are both kept.
  EXPECT_EQ(uploaded(head + "\x1B[1mbold\x1B[6n\r"),
            (std::vector<std::string>{head + "\x1B[s", "\x1B[u\x1B[1mbold"}));
}

}  // namespace
}  // namespace tw::msgbase
