// Open files: the modes and their errors, records, LINE INPUT and whole-file rewrites.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "support/test_pc.h"

namespace tw::platform {
namespace {

namespace fs = std::filesystem;
using testing::TestPc;

// Reduces an action to the number of the RuntimeError it throws, or 0 when it throws nothing, so a
// comparison with a named error also fails if the action succeeds. Exceptions of other types pass
// through to the caller.
ErrorNumber error_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return ErrorNumber{0};
}

// Ends on the empty optional that read_line returns at the end of the file. A blank line is an
// optional holding "", so it is collected and does not stop the loop.
std::vector<std::string> all_lines(DosFile& file, size_t max_length = 32767) {
  std::vector<std::string> lines;
  while (auto line = file.read_line(max_length))
    lines.push_back(*line);
  return lines;
}

// CR LF, LF alone and CR alone each end one line, even mixed in one file: in "one\r\n\ntwo" the CR
// LF closes "one" and the second LF makes the blank line. A last line without an ending still
// counts, and an ending after the last line adds no blank one.
TEST(DosFile, LineInputTakesCrLfAndCrLfAlike) {
  TestPc pc;
  const std::vector<std::string> expected{"one", "", "two", "three"};
  for (const char* bytes : {"one\r\n\r\ntwo\r\nthree", "one\n\ntwo\nthree\n", "one\r\rtwo\rthree\r",
                            "one\r\n\ntwo\rthree\r\n"}) {
    pc.write_file("T.TXT", bytes);
    DosFile file = pc.dos().open("T.TXT", OpenMode::kInput);
    EXPECT_EQ(all_lines(file), expected) << ::testing::PrintToString(std::string(bytes));
    EXPECT_TRUE(file.eof());
  }
}

TEST(DosFile, LongLinesComeInPieces) {
  TestPc pc;
  // A line end just after a full piece belongs to that piece: no empty line follows it.
  pc.write_file("T.TXT", "abcdefg\r\nabcd\r\nab\nx");
  DosFile file = pc.dos().open("T.TXT", OpenMode::kInput);
  // With a limit of 4, "abcdefg" comes as "abcd" and "efg", and the rest of a long line is never
  // dropped.
  EXPECT_EQ(all_lines(file, 4), (std::vector<std::string>{"abcd", "efg", "abcd", "ab", "x"}));
}

TEST(DosFile, ATenMegabyteLineIsReadInBoundedPieces) {
  TestPc pc;
  const std::string big(10 * 1024 * 1024, 'x');
  pc.write_file("BIG.TXT", big + "\r\nend\r\n");
  DosFile file = pc.dos().open("BIG.TXT", OpenMode::kInput);
  size_t total = 0;
  size_t pieces = 0;
  std::optional<std::string> line;
  // `line` is declared outside the loop so that the checks below can tell whether it stopped at
  // "end" or ran out of file.
  while ((line = file.read_line()) && *line != "end") {
    ASSERT_LE(line->size(), 32767u);
    total += line->size();
    ++pieces;
  }
  EXPECT_EQ(total, big.size());
  // Division rounded up: 10485760 bytes make 320 full pieces of 32767 and a last one of 320 bytes,
  // 321 in all. Pieces shorter than the limit in mid-line would raise the count.
  EXPECT_EQ(pieces, (big.size() + 32766) / 32767);
  EXPECT_EQ(line, "end");
  EXPECT_EQ(file.read_line(), std::nullopt);
}

TEST(DosFile, BytesRecordsAndAppends) {
  TestPc pc;
  {
    DosFile file = pc.dos().open("R.@SC", OpenMode::kRandom, 4);
    // Record n starts at byte (n - 1) * 4, so writing record 2 first leaves a gap that record 1
    // then fills.
    file.put_record(2, "BBBB");
    file.put_record(1, "AA");  // short records are padded with NULs
    EXPECT_EQ(file.get_record(1), std::string("AA\0\0", 4));
    EXPECT_EQ(file.get_record(2), "BBBB");
    EXPECT_EQ(file.get_record(9), std::string(4, '\0'));  // beyond the end
    // Two records of 4 bytes: reading record 9 has not lengthened the file.
    EXPECT_EQ(file.length(), 8);
    // Record numbers start at 1, and data longer than the record is refused, not cut to fit.
    EXPECT_EQ(error_of([&] { (void)file.get_record(0); }), ErrorNumber::kBadRecordNumber);
    EXPECT_EQ(error_of([&] { file.put_record(1, "TOOLONG"); }), ErrorNumber::kBadRecordLength);
  }
  {
    DosFile file = pc.dos().open("R.@SC", OpenMode::kAppend);
    file.write("CC");
  }
  {
    DosFile file = pc.dos().open("r.@sc", OpenMode::kBinary);
    // Asking for 100 bytes returns the 10 there are: two records of 4 and the 2 appended bytes.
    EXPECT_EQ(file.read_at(0, 100), std::string("AA\0\0BBBBCC", 10));
    // read_at has not moved the sequential position, so read_byte still starts at offset 0 and the
    // next one reads offset 1.
    EXPECT_EQ(file.read_byte(), 'A');
    file.write_at(1, "Z");  // a write after a read-ahead is seen by the next read
    EXPECT_EQ(file.read_byte(), 'Z');
    EXPECT_EQ(file.read_at(0, 2), "AZ");
  }
  {
    DosFile file = pc.dos().open("R.@SC", OpenMode::kOutput);  // truncates
    EXPECT_EQ(file.length(), 0);
  }
}

TEST(DosFile, OpenErrorsCarryTheBoardsNumbers) {
  TestPc pc;
  fs::create_directories(pc.drive_c() / "DIR");
  // Gives the error number of an attempt to open, or 0 if the file opens.
  auto open = [&](const char* path, OpenMode mode) {
    return error_of([&] { (void)pc.dos().open(path, mode); });
  };
  // A missing file in an existing directory and a missing directory have different numbers, and
  // the latter holds for output too, since opening creates no directories.
  EXPECT_EQ(open("MISSING.TXT", OpenMode::kInput), ErrorNumber::kFileNotFound);
  EXPECT_EQ(open("NODIR\\X.TXT", OpenMode::kInput), ErrorNumber::kPathNotFound);
  EXPECT_EQ(open("NODIR\\X.TXT", OpenMode::kOutput), ErrorNumber::kPathNotFound);
  EXPECT_EQ(open("DIR", OpenMode::kInput), ErrorNumber::kPathFileAccessError);
  EXPECT_EQ(open("BAD.NAME.TXT", OpenMode::kOutput), ErrorNumber::kBadFileName);
  if (::geteuid() != 0) {  // root opens everything
    pc.write_file("RO.TXT", "x");
    fs::permissions(pc.drive_c() / "RO.TXT", fs::perms::owner_read);
    EXPECT_EQ(open("RO.TXT", OpenMode::kOutput), ErrorNumber::kPathFileAccessError);
  }
  // Writes to NUL vanish.
  DosFile null = pc.dos().open("NUL", OpenMode::kOutput);
  null.write("gone");
}

TEST(DosFile, ErrnoMapsToTheBoardsErrorNumbers) {
  EXPECT_EQ(error_number_from_errno(ENOSPC, false), ErrorNumber::kDiskFull);
  EXPECT_EQ(error_number_from_errno(EMFILE, false), ErrorNumber::kTooManyFiles);
  // The flag decides what ENOENT means: true reports a missing path, false a missing file.
  EXPECT_EQ(error_number_from_errno(ENOENT, true), ErrorNumber::kPathNotFound);
  EXPECT_EQ(error_number_from_errno(ENOENT, false), ErrorNumber::kFileNotFound);
  EXPECT_EQ(error_number_from_errno(EACCES, false), ErrorNumber::kPathFileAccessError);
}

TEST(DosFile, WholeFileRewritesLeaveOneCompleteFile) {
  TestPc pc;
  pc.write_file("BBSDATA.@SC", "old");
  ::chmod((pc.drive_c() / "BBSDATA.@SC").c_str(), 0640);
  // The lower-case name has to replace the existing upper-case file. On a host that tells case
  // apart, a second file would otherwise turn up in the list below.
  pc.dos().write_file_atomically("bbsdata.@sc", "new contents");
  EXPECT_EQ(pc.read_file("BBSDATA.@SC"), "new contents");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(pc.drive_c()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"BBSDATA.@SC"});  // no temporary left behind
  // The mode 0640 set above must carry over to the new contents, whatever mode a newly created
  // file would get.
  EXPECT_EQ(fs::status(pc.drive_c() / "BBSDATA.@SC").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(error_of([&] { pc.dos().write_file_atomically("NODIR\\X", "x"); }),
            ErrorNumber::kPathNotFound);
}

// What a rewrite killed halfway leaves: its temporary file, which only a process that is gone
// (or this one, between rewrites) can have left for good.
TEST(DosFile, StaleTemporariesOfRewritesAreRemoved) {
  TestPc pc;
  const pid_t gone = ::fork();
  // The child leaves through _exit, so it runs none of the exit handlers or test code inherited
  // from the parent.
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  // Until it is waited for, an ended child still holds its process id and would look alive.
  // Reaping it makes `gone` the number of a process that no longer exists.
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone);
  const std::string self = std::to_string(::getpid());
  // The parent process serves as an owner that is still running.
  const std::string alive = std::to_string(::getppid());
  // A temporary is named after its target, then ".tw", a process id, "-" and a number. These two
  // belong to the ended child and to this process, which has no rewrite under way.
  const std::vector<std::string> stale = {"BBSDATA.@SC.tw" + dead + "-1",
                                          "ALPHAUSR.@SC.tw" + self + "-12"};
  // Each name but the first misses one condition: the owner is alive, "TW" is in upper case, the
  // process id is absent, the number is absent, a letter follows the number, or no target name
  // comes before ".tw".
  const std::vector<std::string> kept = {"BBSDATA.@SC",      "ALPHAUSR.@SC.tw" + alive + "-3",
                                         "NOTES.TW1-1",      "X.tw-1",
                                         "X.tw12",           "X.tw1-2x",
                                         ".tw" + dead + "-1"};
  for (const std::string& name : stale)
    std::ofstream(pc.drive_c() / name) << "half";
  for (const std::string& name : kept)
    std::ofstream(pc.drive_c() / name) << "keep";
  EXPECT_EQ(pc.dos().remove_stale_temporaries("C:\\"), 2);
  for (const std::string& name : stale)
    EXPECT_FALSE(fs::exists(pc.drive_c() / name)) << name;
  for (const std::string& name : kept)
    EXPECT_TRUE(fs::exists(pc.drive_c() / name)) << name;
  // A directory that does not exist counts as nothing to remove and raises no error.
  EXPECT_EQ(pc.dos().remove_stale_temporaries("C:\\NO\\SUCH\\"), 0);
}

TEST(DosFile, KillAndName) {
  TestPc pc;
  pc.write_file("A.TXT", "a");
  pc.write_file("B.TXT", "b");
  pc.write_file("KEEP.DAT", "k");
  pc.dos().rename("a.txt", "C.TXT");
  EXPECT_EQ(pc.read_file("C.TXT"), "a");
  // Renaming never replaces an existing file, so B.TXT is still there for the wildcard below.
  EXPECT_EQ(error_of([&] { pc.dos().rename("C.TXT", "B.TXT"); }), ErrorNumber::kFileAlreadyExists);
  EXPECT_EQ(error_of([&] { pc.dos().rename("NONE.TXT", "D.TXT"); }), ErrorNumber::kFileNotFound);
  pc.dos().kill("*.TXT");
  EXPECT_FALSE(pc.file_exists("B.TXT"));
  EXPECT_FALSE(pc.file_exists("C.TXT"));
  EXPECT_TRUE(pc.file_exists("KEEP.DAT"));
  // A pattern that matches nothing is an error, not a silent success: the first kill has already
  // taken both .TXT files.
  EXPECT_EQ(error_of([&] { pc.dos().kill("*.TXT"); }), ErrorNumber::kFileNotFound);
}

}  // namespace
}  // namespace tw::platform

namespace tw::platform {
namespace {

// A drive of fixed size: writes that would not fit fail whole with "disk full".
TEST(DosFileSpace, ADriveOfFixedSizeFillsUpAndFreesAgain) {
  TestPc pc;
  DosFileSystem& dos = pc.dos();
  // The limit is the space left from now on, and the drive letter may be given in either case.
  dos.limit_free_space('c', 100);
  EXPECT_EQ(dos.free_space("C"), 100);
  DosFile log = dos.open("LOG.TXT", OpenMode::kAppend);
  log.write(std::string(60, 'a'));
  // 60 of the 100 bytes are used, so 40 remain and 41 do not fit. The write must not store the
  // part that would.
  EXPECT_EQ(error_of([&] { log.write(std::string(41, 'b')); }), ErrorNumber::kDiskFull);
  EXPECT_EQ(log.length(), 60) << "nothing of the refused write";
  DosFile records = dos.open("R.DAT", OpenMode::kRandom, 40);
  // This takes exactly the last 40 bytes: a write that fills the drive to zero is allowed.
  records.put_record(1, std::string(40, 'r'));
  log.write_at(0, std::string(60, 'c'));  // overwriting takes no new space
  EXPECT_EQ(dos.free_space("C"), 0);
  EXPECT_EQ(error_of([&] { dos.write_file_atomically("NEW.TXT", "x"); }), ErrorNumber::kDiskFull);
  EXPECT_FALSE(pc.file_exists("NEW.TXT"));
  log.close();
  dos.kill("LOG.TXT");
  // Deleting the log returns its 60 bytes, while the 40 of R.DAT stay in use.
  EXPECT_EQ(dos.free_space("C"), 60);
  dos.write_file_atomically("NEW.TXT", std::string(50, 'n'));
  EXPECT_EQ(dos.free_space("C"), 10);
  // OPEN FOR OUTPUT empties the old file, which gives its space back before the new writes.
  for (int round = 0; round < 2; ++round) {
    // Opening returns the old contents' space: 10 + 50 = 60 free, and 55 written leave 5. The
    // second round gets 5 + 55 = 60 and ends at 5 again. Without that return, 55 bytes would not
    // fit into 10.
    DosFile rewrite = dos.open("NEW.TXT", OpenMode::kOutput);
    rewrite.write(std::string(55, 'o'));
  }
  EXPECT_EQ(dos.free_space("C"), 5);
  // Lifts the limit. The figure no longer follows from the sizes used here, so only a lower bound
  // is checked.
  dos.limit_free_space('C', std::nullopt);
  EXPECT_GT(dos.free_space("C"), 10);
}

}  // namespace
}  // namespace tw::platform
