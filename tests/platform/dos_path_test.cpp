// Drive mapping, DOS path resolution and its refusals, case-insensitive lookup and the
// wildcard rules of find first/next.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/dos/dos_path.h"
#include "support/test_pc.h"

namespace tw::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestPc;

// Creates the parent directories first, because an ofstream does not, and a failed open would pass
// unnoticed here.
void touch(const fs::path& path, std::string_view bytes = "x") {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Gives each test a drive C whose current directory is \TWBBS, which holds DATA, and a drive D on
// its own temporary directory, which holds FILES. Relative paths in the tests therefore start at
// C:\TWBBS unless a test changes that.
class DosPathTest : public ::testing::Test {
 protected:
  DosPathTest() {
    fs::create_directories(c() / "TWBBS" / "DATA");
    fs::create_directories(d_.path() / "FILES");
    dos().map_drive('d', d_.path());
    EXPECT_TRUE(dos().change_directory("\\TWBBS"));
  }
  DosFileSystem& dos() { return pc_.dos(); }
  fs::path c() const { return pc_.drive_c(); }
  fs::path d() const { return d_.path(); }

  TestPc pc_;
  TempDir d_;
};

TEST_F(DosPathTest, ResolvesDrivesRelativePathsAndDots) {
  struct Case {
    const char* dos;
    fs::path host;
  };
  const Case cases[] = {
      {"C:\\TWBBS\\DATA\\USERS.@SC", c() / "TWBBS/DATA/USERS.@SC"},
      {"c:/twbbs/data/", c() / "TWBBS/DATA"},
      {"DATA\\X.TXT", c() / "TWBBS/DATA/X.TXT"},  // relative to C:\TWBBS
      {"X.TXT", c() / "TWBBS/X.TXT"},
      {"\\X.TXT", c() / "X.TXT"},
      {"..\\X.TXT", c() / "X.TXT"},
      {"DATA\\..\\.\\X", c() / "TWBBS/X"},
      {"C:\\\\TWBBS\\\\X", c() / "TWBBS/X"},  // doubled separators
      {"D:GAME.ZIP", d() / "GAME.ZIP"},       // D's current directory is its root
      {"d:\\files\\game.zip", d() / "FILES/GAME.ZIP"},
      {"C:", c() / "TWBBS"},
      {"  X.TXT ", c() / "TWBBS/X.TXT"},
      {"NUL", "/dev/null"},
      {"C:\\TWBBS\\nul", "/dev/null"},
  };
  for (const Case& t : cases) {
    // Most of these files do not exist: resolving needs no existing target, and a missing name
    // comes out in upper case. NUL names the device in whichever directory it is written.
    EXPECT_EQ(dos().resolve(t.dos), t.host) << t.dos;
  }
}

TEST_F(DosPathTest, RefusesWhatIsNotADosPathOnAMappedDrive) {
  struct Case {
    const char* dos;
    ErrorNumber error;
  };
  const Case cases[] = {
      {"E:\\X.TXT", ErrorNumber::kPathNotFound},  // not mapped
      {"..\\..\\X", ErrorNumber::kPathNotFound},  // above the root of C:
      {"\\..\\etc\\passwd", ErrorNumber::kPathNotFound},
      {"D:..\\X", ErrorNumber::kPathNotFound},
      {"TOOLONGNAME.TXT", ErrorNumber::kBadFileName},
      {"NAME.TEXT", ErrorNumber::kBadFileName},
      {"A.B.C", ErrorNumber::kBadFileName},
      {".PROFILE", ErrorNumber::kBadFileName},
      {"...", ErrorNumber::kBadFileName},
      {"A*.TXT", ErrorNumber::kBadFileName},
      {"A?.TXT", ErrorNumber::kBadFileName},
      {"A B.TXT", ErrorNumber::kBadFileName},
      {"A|B", ErrorNumber::kBadFileName},
      {"A\"B", ErrorNumber::kBadFileName},
      {"A;B", ErrorNumber::kBadFileName},
      {"TOOLONGDIR\\X", ErrorNumber::kBadFileName},
      {"", ErrorNumber::kBadFileName},
      {"CON", ErrorNumber::kDeviceUnavailable},
  };
  for (const Case& t : cases) {
    // Both entry points must agree on each refusal: resolve throws the error number and
    // try_resolve returns nothing. From \TWBBS, "..\..\X" reaches the root with its first step and
    // would leave the drive with its second.
    try {
      (void)dos().resolve(t.dos);
      ADD_FAILURE() << t.dos << " resolved";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), t.error) << t.dos;
    }
    EXPECT_FALSE(dos().try_resolve(t.dos)) << t.dos;
  }
}

TEST_F(DosPathTest, FindsExistingNamesWhateverTheirCaseAndCreatesUpperCase) {
  fs::create_directories(c() / "TWBBS" / "Doors" / "game");
  touch(c() / "TWBBS" / "Doors" / "game" / "Play.Exe");
  EXPECT_EQ(dos().resolve("doors\\GAME\\play.exe"), c() / "TWBBS/Doors/game/Play.Exe");
  // A missing component and all after it get upper-case names.
  EXPECT_EQ(dos().resolve("doors\\new\\readme.txt"), c() / "TWBBS/Doors/NEW/README.TXT");

  // Several spellings: the exact one first, then the upper-case one.
  touch(c() / "TWBBS" / "a.txt");
  // These names differ only in case, so the test needs a host file system that keeps them apart.
  touch(c() / "TWBBS" / "A.TXT");
  touch(c() / "TWBBS" / "A.txt");
  EXPECT_EQ(dos().resolve("A.txt"), c() / "TWBBS/A.txt");
  // No file is spelled "a.TXT", so the upper-case A.TXT wins over a.txt and A.txt.
  EXPECT_EQ(dos().resolve("a.TXT"), c() / "TWBBS/A.TXT");

  DosFile file = dos().open("new.txt", OpenMode::kOutput);
  file.write("hello");
  EXPECT_TRUE(fs::exists(c() / "TWBBS" / "NEW.TXT"));
}

TEST_F(DosPathTest, RefusesLinksThatLeaveTheDrive) {
  TempDir outside;
  touch(outside.path() / "SECRET.TXT", "secret");
  fs::create_directory_symlink(outside.path(), c() / "TWBBS" / "OUT");
  fs::create_symlink(outside.path() / "SECRET.TXT", c() / "TWBBS" / "S.TXT");
  // The target of this link does not exist, so a check that looked only at existing targets would
  // take the name for a new file.
  fs::create_symlink(outside.path() / "MISSING.TXT", c() / "TWBBS" / "DANGLE.TXT");
  fs::create_symlink(c() / "TWBBS" / "DATA", c() / "TWBBS" / "INSIDE");
  for (const char* path : {"OUT\\SECRET.TXT", "S.TXT", "DANGLE.TXT", "OUT"}) {
    EXPECT_FALSE(dos().try_resolve(path)) << path;
    // Opening for output is the mode that would create or empty the target outside the drive if
    // the link were followed.
    EXPECT_THROW((void)dos().open(path, OpenMode::kOutput), RuntimeError) << path;
  }
  EXPECT_FALSE(fs::exists(outside.path() / "MISSING.TXT"));
  // S.TXT and DANGLE.TXT fit the pattern, yet the search passes over them too. An empty name means
  // that nothing was found.
  EXPECT_EQ(dos().find_file("*.TXT", 1).name, "");
  // A link that stays on the drive is followed.
  EXPECT_EQ(dos().resolve("INSIDE\\X"), c() / "TWBBS/INSIDE/X");
}

TEST_F(DosPathTest, CurrentDirectoriesAreKeptPerDrive) {
  EXPECT_EQ(dos().current_directory('C'), "\\TWBBS");
  // Without a backslash after the colon, the path starts from D's own current directory, here the
  // root.
  EXPECT_TRUE(dos().change_directory("d:files"));
  EXPECT_EQ(dos().current_directory('d'), "\\FILES");
  EXPECT_EQ(dos().current_drive(), 'C');  // CD on another drive does not select it
  EXPECT_FALSE(dos().change_directory("\\NOWHERE"));
  EXPECT_FALSE(dos().change_directory("E:\\"));
  // From \TWBBS this goes into DATA, back to \TWBBS, up to the root and then above it, so it is
  // refused. The check below shows that a failed change leaves the directory as it was.
  EXPECT_FALSE(dos().change_directory("DATA\\..\\..\\.."));
  EXPECT_EQ(dos().current_directory('C'), "\\TWBBS");
  dos().set_current_drive('d');
  // With D selected, a name without a drive starts from the directory set for D earlier.
  EXPECT_EQ(dos().resolve("GAME.ZIP"), d() / "FILES/GAME.ZIP");
  try {
    dos().set_current_drive('E');
    ADD_FAILURE();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), ErrorNumber::kDeviceUnavailable);
  }
}

// The way back gives upper-case names, and nothing for a path with no DOS form: a base name over
// eight characters, or a place outside the mapped drives. The ".." case shows that beginning with
// the drive's host path is not enough.
TEST_F(DosPathTest, HostPathsBackToDosPaths) {
  EXPECT_EQ(dos().to_dos_path(c() / "TWBBS" / "data" / "users.@sc"), "C:\\TWBBS\\DATA\\USERS.@SC");
  EXPECT_EQ(dos().to_dos_path(d()), "D:\\");
  EXPECT_EQ(dos().to_dos_path(c() / "TWBBS" / "longfilename.txt"), std::nullopt);
  EXPECT_EQ(dos().to_dos_path("/etc/passwd"), std::nullopt);
  EXPECT_EQ(dos().to_dos_path(c() / ".." / "X"), std::nullopt);
}

TEST(DosNames, WildcardsMatchAsFindFirstDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "GAME.ZIP", true},       {"*.*", "README", true},
      {"*", "README", true},           {"*", "GAME.ZIP", false},
      {"*.ZIP", "game.zip", true},     {"G?ME.*", "GAME.ZIP", true},
      {"GAME?.ZIP", "GAME.ZIP", true},  // ? also matches the padding
      {"GA*E.ZIP", "GAXY.ZIP", true},   // everything after * is ignored
      {"GAME.Z*", "GAME.ZIP", true},   {"GAME.ZIP", "GAME.ARC", false},
      {"*.", "README", true},          {"??.*", "ABC.TXT", false},
  };
  for (const Case& t : cases) {
    EXPECT_EQ(dos_name::matches(t.pattern, t.name), t.match) << t.pattern << " " << t.name;
  }
}

}  // namespace
}  // namespace tw::platform
