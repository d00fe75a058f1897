// The file section's writers killed at every point where a write would grow the drive (the
// drive runs out of room there and the child dies on the spot): the board's own readers still
// find every file that was there and nothing half written, only the one item being written
// missing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "board/store_access.h"
#include "file_fixture.h"
#include "store/system/counters_file.h"

namespace tw::xferbase {
namespace {

using store::FileRecord;

class CrashTest : public FileSectionTest {
 protected:
  void lay_down() {
    make_directories(3);
    for (const char* name : {"keep1.zip", "keep2.zip", "gone.zip"})
      add_file(2, name);
    board::save_counters(board);
  }

  // The writers: three uploads, one for the sysop only, and a deletion.
  void write_everything() {
    open_file_list(area, 2);
    for (const char* name : {"new1.zip", "new2.zip", "new3.zip"}) {
      area.file = FileRecord{};
      area.file.file_name = name;
      area.file.description = "Uploaded";
      (void)append_file(area, true);
    }
    area.file = FileRecord{};
    area.file.file_name = "secret.zip";
    area.file.description = std::string("For the sysop") + store::kSysopOnlyMarker;
    (void)append_file(area, true);
    open_file_list(area, 2);
    std::string pattern = "gone.zip";
    store::remove_file(area, store::find_file(area, pattern, 1, false));
  }

  // Runs the writers in a child that dies when the drive has no more room; true when they all
  // got through.
  bool run_with_room(int64_t room) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      pc->dos().limit_free_space('C', room);
      try {
        write_everything();
      } catch (const platform::RuntimeError&) {
        ::_exit(0);  // killed before this write
      }
      ::_exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
  }
};

TEST_F(CrashTest, EveryFileSurvivesAWriterKilledAnywhere) {
  const std::set<std::string> allowed = {"keep1.zip", "keep2.zip", "gone.zip",  "new1.zip",
                                         "new2.zip",  "new3.zip",  "secret.zip"};
  bool finished = false;
  int cut_short = 0;
  for (int64_t room = 0; room < 40000 && !finished; room += 50) {
    lay_down();
    finished = run_with_room(room);
    if (!finished) ++cut_short;
    // Read back as the next run of the board would.
    board.counters = store::parse_system_counters(test_pc.read_file("C:\\TWBBS\\BBSDATA.@SC"));
    area.directories.close();
    store::load_directories(area);
    ASSERT_EQ(board.counters.directory_count, 3) << room;
    std::vector<std::string> in_two = names_in(2);
    std::vector<std::string> in_one = names_in(1);
    for (const std::string keep : {"keep1.zip", "keep2.zip"})
      EXPECT_NE(std::find(in_two.begin(), in_two.end(), keep), in_two.end()) << room;
    std::set<std::string> seen;
    for (const auto& name : in_two) {
      EXPECT_TRUE(allowed.count(name)) << room << " " << name;
      EXPECT_TRUE(seen.insert(name).second) << room << " twice: " << name;
    }
    EXPECT_LE(in_one.size(), 1u) << room;
    // Uploads come in order: each one that is there had the ones before it.
    const bool has3 = seen.count("new3.zip") != 0;
    const bool has2 = seen.count("new2.zip") != 0;
    EXPECT_TRUE(!has3 || has2) << room;
    if (finished) {
      EXPECT_EQ(in_two, (std::vector<std::string>{"keep1.zip", "keep2.zip", "new1.zip", "new2.zip",
                                                  "new3.zip"}));
      EXPECT_EQ(in_one, std::vector<std::string>{"secret.zip"});
    }
  }
  EXPECT_TRUE(finished) << "the writers never got through";
  EXPECT_GT(cut_short, 20) << "the writers were hardly ever cut short";
}

}  // namespace
}  // namespace tw::xferbase
