#include "msgbase/message_upload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos_files.h"
#include "terminal/terminal_fixture.h"

namespace tw::msgbase {
namespace {

constexpr const char* kTemp = "C:\\TWBBS\\BATCH\\TEMPMSG.TXT";

class MessageUploadTest : public terminal::TerminalTest {
 protected:
  MessageUploadTest() {
    std::filesystem::create_directories(test_pc.drive_c() / "TWBBS" / "BATCH");
    board.files[board::FileNameTable::kTempMessage] = kTemp;
  }
  bool upload_exists() {
    return std::filesystem::exists(test_pc.drive_c() / "TWBBS" / "BATCH" / "TEMPMSG.TXT");
  }
  std::vector<std::string> lines_of(const std::string& bytes) {
    test_pc.write_file("C:\\IN.TXT", bytes);
    platform::DosFile file = pc->dos().open("C:\\IN.TXT", platform::OpenMode::kInput);
    UploadLineReader reader(file);
    std::vector<std::string> lines;
    while (std::optional<std::string> next = reader.next_line())
      lines.push_back(*next);
    return lines;
  }
};

TEST_F(MessageUploadTest, TheSysopCopiesAFileAndALimitOfItsLengthIsTooBig) {
  test_pc.write_file("C:\\NOTE.TXT", std::string(10, 'n'));
  type("YC:\\NOTE.TXT\r");
  UploadResult result = message_upload(board, 11);
  EXPECT_TRUE(result.accepted);
  EXPECT_EQ(result.size, UploadSize::kBlock);
  EXPECT_EQ(test_pc.read_file(kTemp), std::string(10, 'n'));

  type("YC:\\NOTE.TXT\r");
  result = message_upload(board, 10);
  EXPECT_FALSE(result.accepted);
  EXPECT_NE(test_pc.screen_text().find("Sorry, the file you uploaded is too big."),
            std::string::npos);

  test_pc.write_file("C:\\BIG.TXT", std::string(kBlockUploadLimit + 1, 'b'));
  type("YC:\\BIG.TXT\r");
  result = message_upload(board, 32767);
  EXPECT_TRUE(result.accepted);
  EXPECT_EQ(result.size, UploadSize::kFile);
  delete_upload(board);
  EXPECT_FALSE(upload_exists());
}

TEST_F(MessageUploadTest, RefusedAndMissingNamesCopyNothing) {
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
  EXPECT_EQ(lines_of(text), (std::vector<std::string>{std::string(301, 'a'), std::string(301, 'a'),
                                                      std::string(98, 'a')}));
  EXPECT_EQ(lines_of("one\r\ntwo\rthree"), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(lines_of("\r\r"), (std::vector<std::string>{"", ""}));

  // Past 256 characters a line ends before an escape sequence and the next one resumes it.
  const std::string head(257, 'h');
  const std::vector<std::string> cut = lines_of(head + "\x1B[1mbold\r");
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[0], head + "\x1B[s");
  EXPECT_EQ(cut[1], "\x1B[u\x1B[1mbold");
}

TEST_F(MessageUploadTest, KeyRedefinitionsAreDefusedAndBellsSilenced) {
  EXPECT_EQ(defuse_ansi_bombs(board, "\x1B[1mHi\a there, p and \" are fine here"),
            "\x1B[1mHi! there, p and \" are fine here");
  EXPECT_EQ(board.activity.text().find("BOMB"), std::string::npos);
  const std::string defused = "\x1B[41;37;5;1m AN ANSI BOMB WAS DEFUSED HERE! \x1B[0m";
  EXPECT_EQ(defuse_ansi_bombs(board, "\x1B[2J\x1B[0;68;\"DIR\";13p"), defused);
  EXPECT_EQ(defuse_ansi_bombs(board, "\x1B[2Jabc p"), defused);  // J does not end a sequence
  EXPECT_NE(board.activity.text().find("\r\x03"
                                       "9 AN ANSI BOMB ATTEMPT WAS MADE! \x03"
                                       "0"),
            std::string::npos);
}

}  // namespace
}  // namespace tw::msgbase
