// The file section's commands on their edges, and the faults they do not repeat: a failed
// upload that left a file, credit and ownership decided by a part of a name, a batch settled
// without its transfer's status, directory deletes and inserts that forgot the forwarding.
#include <gtest/gtest.h>

#include <filesystem>

#include "board/store_access.h"
#include "file_fixture.h"
#include "store/doors/door_record.h"
#include "store/kit/record_layout.h"
#include "store/kit/text_case.h"
#include "store/users/user_file.h"
#include "xferbase/batch.h"
#include "xferbase/directory_changes.h"
#include "xferbase/directory_utility.h"
#include "xferbase/download.h"
#include "xferbase/file_changes.h"
#include "xferbase/upload.h"

namespace tw::xferbase {
namespace {

using store::FileRecord;

// Runs the commands with typed keys and a scripted transfer helper, so a test decides what arrives
// on disk and what status comes back, independently of each other.
class FileCommandsTest : public FileSectionTest {
 protected:
  // The helper as the batch files run it: argv[1] the command, argv[3] the host path (or the
  // list); `arrives` is what it leaves at the path, `status` its exit status.
  void helper(std::string arrives, uint16_t status) {
    // The values are captured by copy because the handler runs later, inside the command under
    // test, when the arguments of helper() no longer exist.
    test_pc.launcher()->on("XFER", [=](const platform::ChildSpec& child) {
      if (child.argv.size() >= 4 && child.argv[1] == "receive" && !arrives.empty()) {
        std::FILE* out = std::fopen(child.argv[3].c_str(), "wb");
        std::fwrite(arrives.data(), 1, arrives.size(), out);
        std::fclose(out);
      }
      return platform::ChildResult{status, true};
    });
  }
};

TEST_F(FileCommandsTest, UploadNameRules) {
  struct Case {
    const char* name;
    const char* message;  // "" when accepted
  };
  for (const Case& c : {
           Case{"game.zip", ""},
           Case{"a_b-c{1}.x'z", ""},
           Case{"game", "You must have some  .xxx  extension at the end of your file."},
           Case{"users.@sc", "Sorry charlie.."},
           Case{"clock$.txt", "Sorry charlie.."},
           Case{"a.b.zip", ""},  // dropped without a message
           Case{".zip", "File extensions must be in the form of .xxx"},
           Case{"game.zi", "File extensions must be in the form of .xxx"},
           Case{"..\\x.zip", ""},  // two dots: dropped without a message
           Case{"a\\b.zip", "Illegal character in filename: [\\]"},
           Case{"a/b.zip", "Illegal character in filename: [/]"},
           Case{"con.txt", "Unacceptable keyword in front of filename: con."},
           Case{"com3.zip", "Unacceptable keyword in front of filename: com3."},
           Case{"lpt1.zip", "Unacceptable keyword in front of filename: lpt1."},
       }) {
    screen().cls();
    const std::string result = check_upload_name(board, c.name);
    const bool accepted =
        std::string(c.name) == "game.zip" || std::string(c.name) == "a_b-c{1}.x'z";
    EXPECT_EQ(result.empty(), !accepted) << c.name;
    if (*c.message != '\0') {
      EXPECT_TRUE(on_screen(c.message)) << c.name;
    }
  }
}

TEST_F(FileCommandsTest, AnUploadIsCreditedForItsSizeAndTime) {
  make_directories(2);
  open_file_list(area, 2);
  go_remote(2400);
  // 35000 bytes count as 34 whole K, and both credits are worked out from that rounded figure.
  helper(std::string(35000, 'u'), 0);
  keys("NEW.ZIP\rA file of mine\rYNZ");
  upload(area);
  EXPECT_EQ(names_in(2), std::vector<std::string>{"new.zip"});
  EXPECT_EQ(board.user.uploads, 1);
  EXPECT_EQ(board.user.upload_kbytes, 34);
  EXPECT_EQ(board.user.file_points, 100 + 4);  // 34K at 10K a point: 34 \ 10 + 1
  EXPECT_EQ(board.call.bonus_seconds, 145);    // 34816 bytes at 240 a second
  EXPECT_TRUE(board.activity.contains("U/l: new.zip  [Xtra time granted: 00:02:25]"));

  // Only what is left below the 14400-second allowance is granted.
  board.call.bonus_seconds = 14300;
  keys("TWO.ZIP\rAnother one\rYNZ");
  upload(area);
  EXPECT_EQ(board.call.bonus_seconds, 14400);
  // The second upload earns 145 seconds too, but 14400 - 14300 leaves 100, which the log shows as
  // 00:01:40.
  EXPECT_TRUE(board.activity.contains("U/l: two.zip  [Xtra time granted: 00:01:40]"));
}

// The exit status decides, not the presence of a file: the partial file is deleted, nothing is
// listed and the caller's points stay at the 100 they began with.
TEST_F(FileCommandsTest, AFailedTransferThatLeftAFileEarnsNothing) {
  make_directories(2);
  open_file_list(area, 2);
  go_remote(2400);
  helper(std::string(20000, 'p'), 1);  // a partial file and a failure
  keys("CUT.ZIP\rA file of mine\rYNZ");
  upload(area);
  EXPECT_TRUE(names_in(2).empty());
  EXPECT_FALSE(test_pc.file_exists("C:\\TWBBS\\FILES\\CUT.ZIP"));
  EXPECT_EQ(board.user.uploads, 0);
  EXPECT_EQ(board.user.file_points, 100);
  EXPECT_TRUE(board.activity.contains("Upload TRANSFER ABORT! -> cut.zip"));
}

// What a remote upload would write where it lands is checked against the batch files the board
// runs (any .BAT, or a file a door names), wherever the upload is sent; the host settings'
// remote batch editing lets it through.
TEST_F(FileCommandsTest, ARemoteUploadWritesNoBatchFileTheBoardRuns) {
  make_directories(3);
  store::DirRecord batch = store::read_directory(area, 3);
  batch.location = "C:\\TWBBS\\BATCH\\";  // set so at the console
  store::write_directory(area, 3, batch);
  board.files[store::FileNameTable::kData] = "C:\\TWBBS\\DATA\\";
  store::DoorRecord door = store::new_door_record("C:\\TWBBS\\BATCH\\", "Aug 05, 1992");
  door.batch_file = "C:\\TWBBS\\FILES\\GAME.CMD";
  test_pc.write_file("C:\\TWBBS\\DATA\\DOORDATA.@SC", store::encode_record(door));
  go_remote(2400);
  helper("@echo off\r\n", 0);
  const struct {
    int16_t dir;
    const char* name;
    const char* sysop_only;  // the answer to "Upload file?"
    bool allowed;            // remote batch editing
    bool refused;
  } cases[] = {
      {2, "dosdrop.bat", "Y", false, true}, {3, "dosdrop.bat", "Y", false, true},
      {2, "game.cmd", "Y", false, true},    {2, "go.bat", "S", false, true},
      {3, "notes.txt", "Y", false, false},  {2, "dosdrop.bat", "Y", true, false},
  };
  for (const auto& c : cases) {
    board.host.remote_batch_editing = c.allowed;
    board.activity = {};
    const size_t runs = test_pc.launcher()->runs().size();
    open_file_list(area, c.dir);
    keys(store::ucase(c.name) + "\rA file of mine\r" + c.sysop_only + "N" + (c.refused ? "" : "Z"));
    upload(area);
    const std::string landed =
        (std::string(c.sysop_only) == "S" ? store::read_directory(area, 1)
                                          : store::read_directory(area, c.dir))
            .location.trimmed() +
        store::ucase(c.name);
    EXPECT_EQ(test_pc.file_exists(landed), !c.refused) << c.name << " in " << c.dir;
    EXPECT_EQ(test_pc.launcher()->runs().size() == runs, c.refused) << c.name;
    EXPECT_EQ(board.activity.contains(std::string("TRIED TO U/L a batch file-->") + c.name),
              c.refused)
        << c.name;
    if (c.refused) {
      EXPECT_TRUE(on_screen("That is a batch file the board runs: no remote call may upload it."));
    }
    pc->dos().delete_if_present(landed);
  }
}

// The base "game" is looked for inside the names of all directories, so endgame.lzh in directory 3
// blocks GAME.ZIP offered to directory 2. The refusal comes before the helper is started.
TEST_F(FileCommandsTest, DuplicatesAreFoundByTheirBaseAnywhere) {
  make_directories(3);
  add_file(3, "endgame.lzh", 0);
  open_file_list(area, 2);
  go_remote(2400);
  keys("GAME.ZIP\r");
  upload(area);
  EXPECT_TRUE(board.activity.contains("TRIED TO U/L file that exists-->game.zip"));
  EXPECT_TRUE(test_pc.launcher()->runs().empty());
}

// The uploader text holds a name and an account number, and an account can pass to someone else
// later. Credit is given only if the name now stored under that number is the same.
TEST_F(FileCommandsTest, TheUploaderIsCreditedOnlyWhenTheAccountIsStillTheirs) {
  make_directories(2);
  add_account(3, "BOB");
  add_account(4, "BOBBY");
  // Half of the 3 points charged is 1.5, which is cut to the 1 point expected below.
  board.counters.uploader_credit_factor = 0.5F;
  struct Case {
    const char* uploader;
    int16_t account;  // whose granted points to look at
    int16_t gained;
  };
  // The refused rows are a longer name, a shorter one, account 0, the caller's own upload, a
  // number beyond the user file, and a text with one blank where the format has two.
  for (const Case& c : {Case{"Bob  (#3)", 3, 1}, Case{"Bobby  (#3)", 3, 0}, Case{"Bo  (#4)", 4, 0},
                        Case{"Bob  (#0)", 3, 0}, Case{"Jane Caller  (#2)", 2, 0},
                        Case{"Bob  (#9999)", 3, 0}, Case{"Bob (#3)", 3, 0}}) {
    // The points are read before each row and compared as a difference, so credit from an earlier
    // row does not count.
    const int16_t before = board::read_user(board, c.account).granted_points;
    FileRecord file;
    file.file_name = "game.zip";
    file.uploader = c.uploader;
    credit_uploader(area, file, 3);
    EXPECT_EQ(board::read_user(board, c.account).granted_points - before, c.gained) << c.uploader;
  }
  // The name in the notice is padded to 12 characters, hence the wide gap before "on".
  EXPECT_NE(board::read_user(board, 3).notices.trimmed().find("downloaded game.zip     on"),
            std::string::npos);
  EXPECT_EQ(board::read_user(board, 4).notices.trimmed(), "");
}

// The whole name, in any case, and the account number must both match. Neither a name that merely
// contains the caller's nor the right name under another number is enough.
TEST_F(FileCommandsTest, OwnershipNeedsTheWholeNameAndTheAccount) {
  board.call.user_name = "Bob";
  board.call.account_number = 3;
  FileRecord file;
  for (const auto& [uploader, owns] :
       std::vector<std::pair<const char*, bool>>{{"Bob  (#3)", true},
                                                 {"BOB  (#3)", true},
                                                 {"Bobby  (#3)", false},
                                                 {"Bobby  (#4)", false},
                                                 {"Bob  (#4)", false},
                                                 {"Big Bob  (#3)", false}}) {
    file.uploader = uploader;
    EXPECT_EQ(owns_file(board, file), owns) << uploader;
  }
}

class BatchTest : public FileCommandsTest {
 protected:
  BatchTest() {
    make_directories(2);
    for (const char* name : {"one.zip", "two.zip", "three.zip"})
      add_file(2, name, 2048);
    go_remote(2400);
    board.user.file_points = 100;
    for (int16_t k = 1; k <= 3; ++k) {
      area.file = store::read_file_record(area, k);
      EXPECT_TRUE(add_to_batch(area, k, 2048));
    }
  }
  // Runs the batch (D, no logoff, Z) with the helper leaving this log (nullopt: none) and
  // status, then Q.
  void run_batch(std::optional<std::string> log, uint16_t status) {
    test_pc.launcher()->on("XFER", [=, this](const platform::ChildSpec&) {
      if (log) test_pc.write_file("C:\\TWBBS\\DSZ.LOG", *log);
      return platform::ChildResult{status, true};
    });
    keys("DNZQ");
    batch_download(area);
  }
  int16_t downloads_of(int16_t k) {
    open_file_list(area, 2);
    return store::read_file_record(area, k).download_count;
  }
};

// When there is a log it settles the batch, whatever the exit status. Files one and three are
// charged a point each, 100 - 2 = 98, while the failed one costs nothing and stays in the batch
// for another try.
TEST_F(BatchTest, ALogSettlesEachFile) {
  // 99999 is more than a 16-bit number holds; the third file must still settle as sent.
  run_batch("Z 2048 bytes  230 cps one\r\nE 0 bytes 0 cps two\r\nZ 2048 bytes 99999 cps three\r\n",
            1);
  EXPECT_EQ(board.user.downloads, 2);
  EXPECT_EQ(board.user.file_points, 98);
  ASSERT_EQ(board.file_section.batch.size(), 1u);
  EXPECT_EQ(board.file_section.batch[0].name(), "two.zip     ");
  EXPECT_EQ(downloads_of(1), 1);
  EXPECT_EQ(downloads_of(2), 0);
  EXPECT_EQ(downloads_of(3), 1);
  EXPECT_TRUE(board.activity.contains("one.zip      - 230 cps."));
  EXPECT_TRUE(board.activity.contains("_Aborted file_ -> two.zip"));
  EXPECT_FALSE(test_pc.file_exists("C:\\TWBBS\\DSZ.LOG"));
  EXPECT_FALSE(test_pc.file_exists("C:\\TWBBS\\FILES.LST"));
}

// An empty log is not the same as no log: it names no file as sent, so even status 0 charges
// nothing.
TEST_F(BatchTest, AnEmptyLogSettlesNothing) {
  run_batch("", 0);
  EXPECT_EQ(board.user.downloads, 0);
  EXPECT_EQ(board.file_section.batch.size(), 3u);
}

// Without a log the exit status is the only evidence, and 0 is taken for the whole batch.
TEST_F(BatchTest, NoLogAfterASuccessIsTakenAsAllSent) {
  run_batch(std::nullopt, 0);
  EXPECT_EQ(board.user.downloads, 3);
  EXPECT_TRUE(board.file_section.batch.empty());
  EXPECT_TRUE(board.activity.contains("BLIND batch download!:"));
  EXPECT_TRUE(board.activity.contains("[three.zip]"));
}

// The counterpart: with neither log nor success, the batch stays as it was and can be tried again.
TEST_F(BatchTest, NoLogAfterAFailureChargesNothing) {
  run_batch(std::nullopt, 1);
  EXPECT_EQ(board.user.downloads, 0);
  EXPECT_EQ(board.user.file_points, 100);
  EXPECT_EQ(board.file_section.batch.size(), 3u);
}

TEST_F(BatchTest, TheListFileNamesEachEntryPadded) {
  std::string list;
  // The list has to be read while the helper runs, because the batch deletes it when it is done.
  test_pc.launcher()->on("XFER", [&](const platform::ChildSpec& child) {
    list = test_pc.read_file("C:\\TWBBS\\FILES.LST");
    EXPECT_EQ(child.argv[1], "batch");
    return platform::ChildResult{0, true};
  });
  keys("DNZQ");
  batch_download(area);
  EXPECT_EQ(list,
            "C:\\TWBBS\\FILES\\one.zip     \r\nC:\\TWBBS\\FILES\\two.zip     \r\n"
            "C:\\TWBBS\\FILES\\three.zip   \r\n");
}

TEST_F(BatchTest, TheListHoldsTwentyAndNoFileTwice) {
  area.file = store::read_file_record(area, 1);
  EXPECT_FALSE(add_to_batch(area, 1, 2048));
  EXPECT_TRUE(on_screen("This file is already in the batch-list."));
  for (int i = 0; i < 17; ++i) {
    area.file.file_name = "f" + std::to_string(i) + ".zip";
    EXPECT_TRUE(add_to_batch(area, 1, 10));
  }
  area.file.file_name = "last.zip";
  EXPECT_FALSE(add_to_batch(area, 1, 10));
  EXPECT_EQ(board.file_section.batch.size(), 20u);
  remove_batch_entry(board, 2);
  EXPECT_EQ(board.file_section.batch[1].name(), "three.zip   ");
}

TEST_F(FileCommandsTest, CountersStopAtTheirLargestValue) {
  make_directories(2);
  add_file(2, "big.zip", 5000);
  go_remote(2400);
  board.user.security_level = 99;
  board.user.downloads = 32767;
  area.file = store::read_file_record(area, 1);
  FileRecord file = area.file;
  file.download_count = 32767;
  store::write_file_record(area, 1, file);
  helper("", 0);
  keys("1\rDZ");
  select_files(area, SelectMode::kDownload);
  EXPECT_EQ(board.user.downloads, 32767);
  EXPECT_EQ(store::read_file_record(area, 1).download_count, 32767);
  EXPECT_EQ(test_pc.launcher()->runs().size(), 1u);
}

// The change menu keeps its edits in the found record and writes them back only as the caller
// leaves the file with Q or Enter; the abort code leaves it as it was. A key that means nothing
// asks again.
TEST_F(FileCommandsTest, TheChangeMenuWritesTheRecordBackAsTheCallerLeavesIt) {
  const struct {
    const char* script;
    int16_t a_points, b_points;
    const char* why;
  } cases[] = {
      {"zip\rXP5\rQ", 5, 0, "Q writes the file and leaves the search"},
      {"zip\rP5\r\rP7\rQ", 5, 7, "Enter writes the file and goes on to the next match"},
      {"zip\rP5\r;\r", 0, 0, "the abort code writes nothing"},
  };
  make_directories(2);
  add_file(2, "a.zip");
  add_file(2, "b.zip");
  board.user.security_level = 99;  // the sysop may change and price any file
  for (const auto& c : cases) {
    for (const int16_t k : {1, 2}) {
      FileRecord file = store::read_file_record(area, k);
      file.point_value = 0;
      store::write_file_record(area, k, file);
    }
    keys(c.script);
    select_files(area, SelectMode::kChange);
    EXPECT_EQ(script_, "") << c.why;
    EXPECT_EQ(store::read_file_record(area, 1).point_value, c.a_points) << c.why;
    EXPECT_EQ(store::read_file_record(area, 2).point_value, c.b_points) << c.why;
  }
}

class UtilityTest : public FileCommandsTest {
 protected:
  UtilityTest() {
    make_directories(4);
    board.user.security_level = 99;
  }
  void set_forward(int16_t dir, int16_t to) {
    store::DirRecord d = store::read_directory(area, dir);
    d.forward_dir = to;
    store::write_directory(area, dir, d);
  }
};

TEST_F(UtilityTest, DeletingADirectoryRenumbersTheForwarding) {
  set_forward(2, 4);
  set_forward(4, 3);
  Utility u{area, 3, store::read_directory(area, 3)};
  keys("YY");
  delete_directory(u);
  EXPECT_EQ(board.counters.directory_count, 3);
  EXPECT_EQ(store::read_directory(area, 2).forward_dir, 3);  // directory 4 is now 3
  EXPECT_EQ(store::read_directory(area, 3).forward_dir, 0);  // its target is gone
}

TEST_F(UtilityTest, InsertingADirectoryRenumbersTheForwarding) {
  set_forward(2, 4);
  set_forward(4, 2);
  Utility u{area, 2, store::read_directory(area, 2)};
  keys("Y");
  insert_directory(u);
  EXPECT_EQ(board.counters.directory_count, 5);
  EXPECT_EQ(u.current, 3);
  EXPECT_EQ(store::read_directory(area, 3).name.trimmed(), "A Cool File Directory! (ABSDir=5)");
  EXPECT_EQ(store::read_directory(area, 2).forward_dir, 5);
  EXPECT_EQ(store::read_directory(area, 5).forward_dir, 2);
}

TEST_F(UtilityTest, DeletingTheFilesOfADirectorySparesAPlaceOthersShare) {
  for (int16_t n : {2, 3}) {
    store::DirRecord d = store::read_directory(area, n);
    d.location = "C:\\SHARED\\";
    store::write_directory(area, n, d);
  }
  test_pc.write_file("C:\\SHARED\\KEEP.ZIP", "k");
  Utility u{area, 2, store::read_directory(area, 2)};
  keys("YYYY");
  delete_directory(u);
  EXPECT_TRUE(test_pc.file_exists("C:\\SHARED\\KEEP.ZIP"));

  // A place of its own goes with its files.
  store::DirRecord d = store::read_directory(area, 2);
  d.location = "C:\\OWN\\";
  store::write_directory(area, 2, d);
  test_pc.write_file("C:\\OWN\\A.ZIP", "a");
  test_pc.write_file("C:\\OWN\\B.ZIP", "b");
  Utility v{area, 2, store::read_directory(area, 2)};
  keys("YYYY");
  delete_directory(v);
  EXPECT_EQ(board.counters.directory_count, 2);
  EXPECT_FALSE(std::filesystem::exists(test_pc.drive_c() / "OWN"));
}

// From a remote call no directory's location is set where the board's batch files lie (the
// batch directory, a door's), its list is not renamed to one, and no file is renamed or moved
// onto one; at the console, or with remote batch editing allowed, all of it goes as ever.
TEST_F(UtilityTest, FromTheLineNothingIsPointedAtTheBatchFiles) {
  board.files[store::FileNameTable::kData] = "C:\\TWBBS\\DATA\\";
  store::DoorRecord door = store::new_door_record("C:\\TWBBS\\BATCH\\", "Aug 05, 1992");
  door.batch_file = "C:\\TWBBS\\DOORS\\GAME.BAT";
  test_pc.write_file("C:\\TWBBS\\DATA\\DOORDATA.@SC", store::encode_record(door));
  test_pc.write_file("C:\\TWBBS\\DOORS\\GAME.BAT", "@echo off\r\n");
  const std::string erase(15, '\b');  // the offered c:\twbbs\files\ .
  const struct {
    const char* location;
    bool refused;
  } cases[] = {
      {"C:\\TWBBS\\BATCH\\", true},    {"c:\\twbbs\\batch", true},
      {"C:\\TWBBS\\DOORS\\", true},    {"C:\\TWBBS\\FILES\\..\\BATCH\\", true},
      {"C:\\TWBBS\\UPLOADS\\", false},
  };
  go_remote(2400);
  for (const auto& c : cases) {
    screen().cls();
    area.current = 2;
    keys("\\" + erase + c.location + "\r" + (c.refused ? "" : "YN") + "Q");
    directory_utility(area);
    EXPECT_EQ(on_screen("Batch files lie there: not set from a remote call (see tarnwick.conf)."),
              c.refused)
        << c.location;
    EXPECT_EQ(store::read_directory(area, 2).location.trimmed() == "C:\\TWBBS\\FILES\\", c.refused)
        << c.location;
    store::DirRecord d = store::read_directory(area, 2);
    d.location = "C:\\TWBBS\\FILES\\";
    store::write_directory(area, 2, d);
  }
  area.current = 2;
  keys("&" + std::string(12, '\b') + "GO.BAT\rQ");
  directory_utility(area);
  EXPECT_TRUE(on_screen("No batch file is changed from a remote call (see tarnwick.conf)."));
  EXPECT_EQ(store::read_directory(area, 2).title_file.trimmed(), "DIR.2");

  // A file the sysop renames, or moves to another place, does not become a batch file.
  add_file(2, "notes.txt", 100);
  add_file(2, "tools.bat", 100);
  store::DirRecord other = store::read_directory(area, 3);
  other.location = "C:\\OTHER\\";
  store::write_directory(area, 3, other);
  test_pc.write_file("C:\\OTHER\\README", "");
  for (const bool allowed : {false, true}) {
    board.host.remote_batch_editing = allowed;
    open_file_list(area, 2);
    area.file = store::read_file_record(area, 1);
    keys("NRUN.BAT\r" + std::string(allowed ? "Y" : "") + "Q");
    (void)change_menu(area, 1, 100);
    EXPECT_EQ(test_pc.file_exists("C:\\TWBBS\\FILES\\RUN.BAT"), allowed);
    open_file_list(area, 2);
    area.file = store::read_file_record(area, 2);
    keys("M3\rY" + std::string(allowed ? "" : "QQ"));
    (void)change_menu(area, 2, 100);
    EXPECT_EQ(test_pc.file_exists("C:\\OTHER\\TOOLS.BAT"), allowed);
    if (!allowed) {
      EXPECT_TRUE(on_screen("That is a batch file the board runs: no remote call may write it."));
    }
  }
}

TEST_F(UtilityTest, SortingByNameAndByDate) {
  add_file(2, "b.zip", 0);
  add_file(2, "a.zip", 0);
  add_file(2, "9.zip", 0);
  board.file_section.batch.push_back({});
  Utility u{area, 2, store::read_directory(area, 2)};
  keys("NN");
  sort_directories(u);
  EXPECT_EQ(names_in(2), (std::vector<std::string>{"9.zip", "a.zip", "b.zip"}));
  EXPECT_TRUE(board.file_section.batch.empty());
  keys("ND");
  sort_directories(u);
  EXPECT_EQ(names_in(2), (std::vector<std::string>{"b.zip", "a.zip", "9.zip"}));
}

TEST_F(UtilityTest, TheCommandLoopStepsWrapsAndKeepsEachChangeOnDisk) {
  go_remote(2400);
  area.current = 2;
  // On: 3. Back twice: 2, 1. Back past the first: 4. On past the last: 1. Straight to 3, then a
  // number beyond the list (nothing moves), a new name and a key the utility does not know.
  keys("+--[]3\r9\rNBinaries\rZQ");
  directory_utility(area);
  const std::string seen = received();
  std::vector<std::string> visited;
  for (size_t at = seen.find("  (#"); at != std::string::npos; at = seen.find("  (#", at + 1))
    visited.push_back(seen.substr(at + 4, seen.find(')', at) - at - 4));
  EXPECT_EQ(visited, (std::vector<std::string>{"2", "3", "2", "1", "4", "1", "3", "3", "3", "3"}));
  EXPECT_NE(seen.find("Current dir  -->  Binaries  \xC4  (#3)"), std::string::npos);
  EXPECT_EQ(store::read_directory(area, 3).name.trimmed(), "Binaries");
  // The section goes on in the directory the utility ended on.
  EXPECT_EQ(board.file_section.chosen, 3);
  EXPECT_EQ(area.current, 3);
}

}  // namespace
}  // namespace tw::xferbase
