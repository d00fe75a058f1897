// The DOS services the board reaches directly, with the results it relies on.
#include <gtest/gtest.h>

#include <fstream>

#include "support/test_pc.h"

namespace tw::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestPc;

TEST(DosServices, FindFirstAndNextReportNormalFilesLowerCase) {
  TestPc pc;
  pc.write_file("FILES\\GAME.ZIP", "12345");
  pc.write_file("FILES\\EMPTY.ZIP", "");
  pc.write_file("FILES\\README", "abc");
  fs::create_directories(pc.drive_c() / "FILES" / "SUB.ZIP");         // a directory
  std::ofstream(pc.drive_c() / "FILES" / ".hidden.zip") << "h";       // hidden
  std::ofstream(pc.drive_c() / "FILES" / "longfilename.zip") << "l";  // not 8.3
  std::ofstream(pc.drive_c() / "FILES" / "mixed.Zip") << "m";         // any case
  DosFileSystem& dos = pc.dos();

  std::vector<std::pair<std::string, int32_t>> found;
  for (FoundFile f = dos.find_file("C:\\FILES\\*.ZIP", 1); !f.name.empty();
       f = dos.find_file("", 0)) {
    found.emplace_back(f.name, f.size);
  }
  EXPECT_EQ(found, (std::vector<std::pair<std::string, int32_t>>{
                       {"empty.zip", 1}, {"game.zip", 5}, {"mixed.zip", 1}}));
  // After the last match, and for a next without a first: nothing.
  EXPECT_EQ(dos.find_file("", 0).name, "");
  EXPECT_EQ(dos.find_file("", 0).size, 0);

  EXPECT_EQ(dos.find_file("FILES\\README", 1).name, "readme.");  // a dot for a bare name
  EXPECT_EQ(dos.find_file("FILES\\SUB.ZIP", 1).name, "");
  EXPECT_EQ(dos.find_file("FILES\\NONE.*", 1).name, "");
  EXPECT_EQ(dos.find_file("Q:\\*.*", 1).name, "");      // unmapped drive: not found
  EXPECT_EQ(dos.find_file("TOOLONGNAME", 1).name, "");  // bad name: not found
}

TEST(DosServices, ANameEndingInADotIsTheNameWithoutIt) {
  // Find first reports a bare name with a dot after it; handing that name back must reach the
  // same file, as "README." and "README" are one name to DOS.
  TestPc pc;
  pc.write_file("FILES\\README", "abc");
  DosFileSystem& dos = pc.dos();
  const std::string found = dos.find_file("FILES\\READ*", 1).name;
  ASSERT_EQ(found, "readme.");
  EXPECT_EQ(dos.file_size("FILES\\" + found), 3);
  EXPECT_EQ(dos.open("FILES\\" + found, OpenMode::kInput).read_line(), "abc");
  DosFile made = dos.open("FILES\\NEW.", OpenMode::kOutput);
  made.write("n");
  EXPECT_TRUE(fs::exists(pc.drive_c() / "FILES" / "NEW"));
  EXPECT_FALSE(fs::exists(pc.drive_c() / "FILES" / "NEW."));
}

TEST(DosServices, FileSizeAndDeleteIfPresent) {
  TestPc pc;
  pc.write_file("EMPTY.TXT", "");
  pc.write_file("TEN.TXT", "0123456789");
  DosFileSystem& dos = pc.dos();
  EXPECT_EQ(dos.file_size("EMPTY.TXT"), 1);  // so that "exists" tests succeed for it
  EXPECT_EQ(dos.file_size("ten.txt"), 10);
  EXPECT_EQ(dos.file_size("NONE.TXT"), 0);
  EXPECT_EQ(dos.file_size("\\"), 0);

  // A size lookup does not disturb a find in progress.
  pc.write_file("A.DAT", "a");
  pc.write_file("B.DAT", "b");
  EXPECT_EQ(dos.find_file("*.DAT", 1).name, "a.dat");
  EXPECT_EQ(dos.file_size("TEN.TXT"), 10);
  EXPECT_EQ(dos.find_file("", 0).name, "b.dat");

  dos.delete_if_present("NONE.TXT");  // no error
  dos.delete_if_present("EMPTY.TXT");
  EXPECT_FALSE(pc.file_exists("EMPTY.TXT"));
}

TEST(DosServices, FreeSpace) {
  TestPc pc;
  const int32_t upper = pc.dos().free_space("C");
  EXPECT_GT(upper, 0);
  EXPECT_LE(upper, 2147483647);
  // The same drive in lower case (the free space may move a little between the calls).
  EXPECT_GT(pc.dos().free_space("c"), 0);
  for (const char* bad : {"", "CC", "C:", "Q", "1"}) {
    EXPECT_EQ(pc.dos().free_space(bad), -1) << bad;
  }
}

TEST(DosServices, MakeAndRemoveDirectoryReportFailureAsOne) {
  TestPc pc;
  DosFileSystem& dos = pc.dos();
  EXPECT_EQ(dos.make_or_remove_directory("c:\\newdir", 1), 0);
  EXPECT_TRUE(fs::is_directory(pc.drive_c() / "NEWDIR"));   // made upper case
  EXPECT_EQ(dos.make_or_remove_directory("NEWDIR", 1), 1);  // exists
  EXPECT_EQ(dos.make_or_remove_directory("NONE\\SUB", 1), 1);
  EXPECT_EQ(dos.make_or_remove_directory("BAD.NAME.DIR", 1), 1);
  pc.write_file("NEWDIR\\F.TXT", "x");
  EXPECT_EQ(dos.make_or_remove_directory("NEWDIR", 0), 1);  // not empty
  dos.kill("NEWDIR\\F.TXT");
  ASSERT_TRUE(dos.change_directory("NEWDIR"));
  EXPECT_EQ(dos.make_or_remove_directory("\\NEWDIR", 0), 1);  // the current directory
  ASSERT_TRUE(dos.change_directory("\\"));
  EXPECT_EQ(dos.make_or_remove_directory("newdir", 0), 0);
  EXPECT_FALSE(fs::exists(pc.drive_c() / "NEWDIR"));
  EXPECT_EQ(dos.make_or_remove_directory("\\", 0), 1);
}

}  // namespace
}  // namespace tw::platform
