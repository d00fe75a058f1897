/*
 * Checks the file section's directory and file records from the bytes up: how they are laid out,
 * how lists are created and repaired, and how files are found, appended and removed. The fixture's
 * tests share one area and board: a directory is opened into the area first, and the calls that
 * follow work on what it then holds. The remaining tests hand plain records or values to the
 * functions for costs, sizes and file names.
 */
#include "xferbase/open_area.h"

#include <gtest/gtest.h>

#include "file_fixture.h"
#include "store/kit/record_bytes.h"
#include "xferbase/disk_catalog.h"
#include "xferbase/listings.h"

namespace tw::xferbase {
namespace {

using store::DirRecord;
using store::FileRecord;

TEST(FileRecords, FieldsSitAtTheirOffsets) {
  std::string dir_bytes(store::kRecordSize<DirRecord>, ' ');
  dir_bytes.replace(0, 5, "Games");
  dir_bytes.replace(35, 5, "DIR.7");
  dir_bytes.replace(65, 9, "C:\\GAMES\\");
  dir_bytes[95] = 'X';
  store::put_le16(dir_bytes, 108, 12);
  store::put_le16(dir_bytes, 110, 500);
  store::put_le16(dir_bytes, 116, 3);
  store::put_le16(dir_bytes, 120, -1);
  // 70000 does not fit in 16 bits and the -1 above needs its sign, so a field read with the wrong
  // width or type shows up here.
  store::put_le32(dir_bytes, 124, 70000);
  const DirRecord dir = store::decode_record<DirRecord>(dir_bytes);
  EXPECT_EQ(dir.name.trimmed(), "Games");
  EXPECT_EQ(dir.title_file.trimmed(), "DIR.7");
  EXPECT_EQ(dir.location.trimmed(), "C:\\GAMES\\");
  EXPECT_EQ(dir.restriction.str(), "X");
  EXPECT_EQ(dir.file_count, 12);
  EXPECT_EQ(dir.max_files, 500);
  EXPECT_EQ(dir.forward_dir, 3);
  EXPECT_EQ(dir.kb_per_credit, -1);
  EXPECT_EQ(dir.newest_serial, 70000);
  EXPECT_EQ(store::encode_record(dir), dir_bytes);

  std::string file_bytes(store::kRecordSize<FileRecord>,
                         '\x07');  // bytes no field reads travel along
  file_bytes.replace(0, 12, "game.zip    ");
  file_bytes.replace(272, 15, "Bob Jones  (#4)");
  store::put_le16(file_bytes, 338, 9);
  store::put_le16(file_bytes, 340, -1);
  store::put_le32(file_bytes, 346, 123456);
  const FileRecord file = store::decode_record<FileRecord>(file_bytes);
  EXPECT_EQ(file.file_name.trimmed(), "game.zip");
  EXPECT_EQ(file.download_count, 9);
  EXPECT_EQ(file.point_value, -1);
  EXPECT_EQ(file.serial, 123456);
  EXPECT_EQ(store::encode_record(file), file_bytes);
  EXPECT_THROW((void)store::decode_record<FileRecord>(file_bytes.substr(1)), std::invalid_argument);
}

TEST_F(FileSectionTest, AMissingDirectoryListIsCreatedWithDefaults) {
  board.counters.directory_count = 3;
  store::load_directories(area);
  const DirRecord sysop = store::read_directory(area, 1);
  EXPECT_EQ(sysop.name.trimmed(), "The SYSOP directory!");
  EXPECT_EQ(sysop.download_level, 99);
  EXPECT_EQ(sysop.location.trimmed(), "C:\\TWBBS\\FILES\\SYSOP\\");
  EXPECT_EQ(store::read_directory(area, 2).name.trimmed(), "A Cool File Directory! (ABSDir=2)");
  EXPECT_EQ(store::read_directory(area, 3).title_file.trimmed(), "DIR.3");
  EXPECT_EQ(board.counters.directory_id_counter, 3);
  EXPECT_EQ(store::parse_system_counters(test_pc.read_file("C:\\TWBBS\\BBSDATA.@SC"))
                .directory_id_counter,
            3);
}

TEST_F(FileSectionTest, AListShorterThanTheCountKeepsTheDirectoriesItHolds) {
  make_directories(3);
  board.counters.directory_count = 5;
  store::load_directories(area);
  // The count follows the records found on disk: 5 is lowered to 3 instead of directories being
  // added.
  EXPECT_EQ(board.counters.directory_count, 3);
}

TEST_F(FileSectionTest, VisibleNumbersCountOnlyWhatTheCallerMayAccess) {
  make_directories(4);
  DirRecord second = store::read_directory(area, 2);
  second.download_level = 30;
  store::write_directory(area, 2, second);
  DirRecord fourth = store::read_directory(area, 4);
  fourth.restriction = "X";
  store::write_directory(area, 4, fourth);

  struct Case {
    int16_t level;
    const char* restrictions;
    int16_t visible;
    int16_t absolute;
  };
  // Directory 1 needs level 99, 2 needs 30, 3 is open to these callers and 4 needs X. Level 20
  // without X sees only 3, so visible 2 gives 0; with X it sees 3 and 4, so visible 2 is 4. Level
  // 98 passes the restriction without holding X: its third directory is 4.
  for (const Case& c : {Case{20, "", 1, 3}, Case{20, "", 2, 0}, Case{20, "X", 2, 4},
                        Case{50, "", 1, 2}, Case{98, "", 3, 4}, Case{99, "", 1, 1}}) {
    board.user.security_level = c.level;
    board.user.restrictions = c.restrictions;
    int16_t visible = c.visible;
    EXPECT_EQ(select_directory(area, visible), c.absolute)
        << "level " << c.level << " visible " << c.visible;
  }
  board.user.security_level = 20;
  board.user.restrictions = "";
  // -1 asks for the last directory the caller may see; the argument is rewritten to its visible
  // number, here 1 for directory 3.
  int16_t last = -1;
  EXPECT_EQ(select_directory(area, last), 3);
  EXPECT_EQ(last, 1);
}

TEST_F(FileSectionTest, OpeningAListRepairsItsRecord) {
  make_directories(2);
  add_file(2, "a.zip");
  DirRecord dir = store::read_directory(area, 2);
  dir.file_count = 12;
  dir.title_file = "C:\\ELSEWHERE\\DIR.2";
  store::write_directory(area, 2, dir);
  open_file_list(area, 2);
  EXPECT_EQ(area.dir.file_count, 1);
  EXPECT_EQ(area.dir.title_file.trimmed(), "DIR.2");
  EXPECT_EQ(store::read_directory(area, 2), area.dir);
  EXPECT_TRUE(on_screen("MISMATCH!! File -->   [DIR.2]!!"));

  // A list name that would open the file directory itself gets a name of its own.
  for (const char* bad : {"", ".", "..", "NUL"}) {
    dir = store::read_directory(area, 2);
    dir.title_file = bad;
    store::write_directory(area, 2, dir);
    open_file_list(area, 2);
    EXPECT_EQ(area.dir.title_file.trimmed().rfind("DIR.", 0), 0u) << bad;
    EXPECT_NE(area.dir.title_file.trimmed(), "DIR.2") << bad;
  }
}

TEST_F(FileSectionTest, FindingByNumberNameOrPart) {
  make_directories(2);
  for (const char* name : {"one.zip", "two.arc", "zip.txt", "zipper.zip", "a-1.zip"})
    add_file(2, name);
  struct Case {
    const char* pattern;
    bool partial;
    int16_t found;
    bool cleared;
  };
  // Digits count as a record number only in a partial search, and a hit clears the pattern; a
  // number out of range gives 0. Other patterns match part of a name or, with partial off, the
  // whole of it: zip finds one.zip first, but nothing as a whole name.
  for (const Case& c :
       {Case{"3", true, 3, true}, Case{"0", true, 0, false}, Case{"-1", true, 0, false},
        Case{"6", true, 0, false}, Case{"3", false, 0, false}, Case{"zip", true, 1, false},
        Case{"a-1", true, 5, false}, Case{"zip", false, 0, false},
        Case{"zip.txt", false, 3, false}}) {
    std::string pattern = c.pattern;
    EXPECT_EQ(store::find_file(area, pattern, 1, c.partial), c.found) << c.pattern;
    EXPECT_EQ(pattern.empty(), c.cleared) << c.pattern;
  }
  std::string again = "zip";
  EXPECT_EQ(store::find_file(area, again, 2, true), 3);  // from a later record
}

TEST_F(FileSectionTest, AppendingFollowsTheSysopMarkerAndTheForwarding) {
  make_directories(5);
  open_file_list(area, 4);
  area.dir.forward_dir = 5;
  store::save_directory(area);

  area.file = FileRecord{};
  area.file.file_name = "secret.zip";
  area.file.description = std::string("For the sysop") + store::kSysopOnlyMarker;
  // The marker wins over the forwarding: the file goes to directory 1, not 5, and the marker is
  // cut from the stored description.
  EXPECT_EQ(append_file(area, true), 1);
  EXPECT_EQ(names_in(1), std::vector<std::string>{"secret.zip"});
  EXPECT_EQ(store::read_file_record(area, 1).description.trimmed(), "For the sysop");
  EXPECT_EQ(store::read_file_record(area, 1).uploader.trimmed(), "Jane Caller  (#2)");
  EXPECT_EQ(store::read_directory(area, 4).file_count, 0);

  open_file_list(area, 4);
  area.file = FileRecord{};
  area.file.file_name = "public.zip";
  area.file.description = "For all";
  EXPECT_EQ(append_file(area, true), 5);
  EXPECT_EQ(names_in(5), std::vector<std::string>{"public.zip"});
  EXPECT_EQ(store::read_directory(area, 5).newest_serial, board.counters.file_serial);
  open_file_list(area, 4);
  area.file.file_name = "kept.zip";
  // With false the forwarding is ignored and the file stays in 4, although 4 still points to 5.
  EXPECT_EQ(append_file(area, false), 4);
}

TEST_F(FileSectionTest, RemovingMovesTheRestUpAndKeepsTheNewestSerial) {
  make_directories(2);
  add_file(2, "a.zip");
  add_file(2, "b.zip");
  add_file(2, "c.zip");
  open_file_list(area, 2);
  store::remove_file(area, 3);
  EXPECT_EQ(names_in(2), (std::vector<std::string>{"a.zip", "b.zip"}));
  // c.zip had the newest serial; with it gone the value falls back to the 2 of b.zip.
  EXPECT_EQ(area.dir.newest_serial, 2);
  store::remove_file(area, 1);
  // b.zip has moved up to record 1, so the same number removes it too.
  store::remove_file(area, 1);
  EXPECT_EQ(area.dir.file_count, 0);
  EXPECT_EQ(area.dir.newest_serial, 0);
}

TEST(FileFigures, CostsSizesAndTimes) {
  DirRecord dir;
  FileRecord file;
  struct Cost {
    int16_t value;
    int16_t per_point;
    int64_t size;
    int16_t cost;
  };
  for (const Cost& c : {Cost{0, 50, 30000, 1}, Cost{0, 50, 1000000, 20}, Cost{0, 50, 5200000, 99},
                        Cost{-1, 50, 1000000, 0}, Cost{7, 0, 10, 7}, Cost{0, 0, 1000000, 0},
                        Cost{0, -5, 1000000, 0}}) {
    file.point_value = c.value;
    dir.kb_per_point = c.per_point;
    EXPECT_EQ(store::point_cost(file, dir, c.size), c.cost) << c.size;
  }
  // Sizes in K show the whole K plus one: 1021952 is 998K and reads 999k, a single byte 001k. Size
  // 0 means the file is absent.
  for (const auto& [size, text] : std::vector<std::pair<int32_t, std::string>>{
           {2621440, "2.5m"}, {10239000, "BIG!"}, {1, "001k"}, {0, "gone"}, {1021952, "999k"}})
    EXPECT_EQ(size_text(size), text) << size;
  // The sequence *.* goes as a unit, or a*.*b would leave a.b; a pattern with nothing left becomes
  // a dot.
  for (const auto& [typed, clean] : std::vector<std::pair<std::string, std::string>>{
           {"*.zip", ".zip"}, {"g*", "g"}, {"*", "."}, {"*.*", "."}, {"a*.*b", "ab"}})
    EXPECT_EQ(clean_wildcards(typed), clean) << typed;
}

TEST_F(FileSectionTest, TransferTimesAtAnySpeed) {
  board.call.remote_speed = 2400;
  // At ten bits a byte, 2400 is 240 bytes a second, so 240000 bytes take 1000 seconds.
  EXPECT_EQ(transfer_seconds(board, 240000), 1000);
  board.call.remote_speed.reset();
  EXPECT_EQ(transfer_seconds(board, 240000), 0);
  board.call.remote_speed = 5;  // below 10: no division by nothing
  EXPECT_EQ(transfer_seconds(board, 100), 100);
  board.call.remote_speed = 300;
  // At 30 bytes a second this would take over 3.3 million seconds; the result is held at the
  // 16-bit limit.
  EXPECT_EQ(transfer_seconds(board, 100000000), 32767);
}

TEST(FileNames, ARecordNamingAPathIsNoFileOnDisk) {
  FileRecord file;
  for (const char* bad :
       {"..\\users.@sc", "a\\b.zip", "c:x.zip", "../x", "nul", "com1.txt", "a b.zip", "..", ""}) {
    file.file_name = bad;
    // The empty string is the refusal: these names would climb out of the directory, name a drive
    // or open a DOS device.
    EXPECT_EQ(store::disk_name(file), "") << bad;
  }
  file.file_name = "good.zip";
  DirRecord dir;
  dir.location = "C:\\FILES\\";
  EXPECT_EQ(store::file_path(dir, file), "C:\\FILES\\good.zip");
}

TEST_F(FileSectionTest, TheCatalogFindsFilesWhateverTheirCase) {
  make_directories(2);
  test_pc.write_file("C:\\TWBBS\\FILES\\MiXeD.ZiP", "x");
  test_pc.write_file("C:\\TWBBS\\FILES\\NODOT", "");
  DiskCatalog catalog(pc->dos());
  EXPECT_EQ(catalog.size_of(kFiles, "mixed.zip"), 1);
  // 0 is kept for an absent file, so an empty one has to report 1; the trailing dot is ignored, as
  // DOS does.
  EXPECT_EQ(catalog.size_of(kFiles, "nodot."), 1);  // an empty file counts as present
  EXPECT_EQ(catalog.size_of(kFiles, "gone.zip"), 0);
}

}  // namespace
}  // namespace tw::xferbase
