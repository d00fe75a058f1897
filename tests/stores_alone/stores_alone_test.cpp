// Every store opened by a program that is not a call: no Board, no terminal, no PC, only the DOS
// view on a fresh board laid down from what `tarnwick init` writes (the configuration, the
// counters and the doors of a new board).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/dos/dos_files.h"
#include "store/doors/door_file.h"
#include "store/files/file_area.h"
#include "store/kit/time_helpers.h"
#include "store/logs/caller_log.h"
#include "store/logs/daily_log_file.h"
#include "store/mail/letter_sending.h"
#include "store/mail/mail_file.h"
#include "store/messages/open_sub.h"
#include "store/messages/sub_table.h"
#include "store/messages/uploaded_text.h"
#include "store/new_board.h"
#include "store/system/bbs_list_file.h"
#include "store/system/counters_file.h"
#include "store/system/response_text.h"
#include "store/users/notices.h"
#include "store/users/user_file.h"

namespace tw::store {
namespace {

namespace fs = std::filesystem;

// Holds in plain members the state the stores work on. The constructor lays the files down and
// loads config, counters and files from them; the tests then hand these members to the stores
// through store(), user_files() and mail_files().
class FreshBoard : public ::testing::Test {
 protected:
  // The process id and the test name keep tests that run side by side out of each other's
  // directory. remove_all clears what an earlier run with the same id may have left.
  FreshBoard() {
    root_ = fs::temp_directory_path() /
            ("tw-stores-alone-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    for (const char* dir : {"DATA", "TEXT", "MAIL", "BATCH", "FILES", "MSGS"})
      fs::create_directories(root_ / "TWBBS" / dir);
    // From here C:\TWBBS\DATA is root_/TWBBS/DATA on the host, so the DOS paths below reach the
    // directories just made.
    dos.map_drive('C', root_);
    dos.set_current_drive('C');
    // config is still empty at this point, so the path comes from fresh. Its data_directory has to
    // be C:\TWBBS\DATA\, because the file is read back from there by its full name.
    const BoardConfig fresh = new_board_config();
    dos.write_file_atomically(fresh.data_directory + "CONFIG.@SC", format_board_config(fresh));
    dos.write_file_atomically("C:\\TWBBS\\BBSDATA.@SC",
                              format_system_counters(new_board_counters()));
    // Read back as a checker would.
    config = parse_board_config(read("C:\\TWBBS\\DATA\\CONFIG.@SC"));
    counters = parse_system_counters(read("C:\\TWBBS\\BBSDATA.@SC"));
    // The table is derived from config, so it can only be built after config has been read back.
    files = file_name_table(config);
    // Points the counters' entry at the file written above, which makes save_counters() and the
    // tests use the same one.
    files[FileNameTable::kCounters] = "C:\\TWBBS\\BBSDATA.@SC";
    RecordFile<DoorRecord> doors(dos, config.data_directory + "DOORDATA.@SC");
    doors.replace_all(new_board_doors(DateStamp(clock)));
  }
  // The files are closed before their directory is removed. close() also runs for files that a
  // test never opened.
  ~FreshBoard() override {
    users.close();
    alpha.close();
    mail.close();
    fs::remove_all(root_);
  }

  // Opens the file again on each call, so a test sees what is on disk and not what a store holds
  // in memory.
  std::string read(std::string_view path) {
    platform::DosFile file = dos.open(path, platform::OpenMode::kBinary);
    return file.read_at(0, static_cast<size_t>(file.length()));
  }
  // The views are put together anew on each call, so a change a test makes to config, counters or
  // caller is in the next one.
  StoreView store() { return StoreView{dos, config, files, counters}; }
  UserFiles user_files() { return UserFiles{dos, files, users, alpha, counters.user_count}; }
  MailFiles mail_files() { return MailFiles{user_files(), mail, caller_account, caller}; }

  // The sysop's account, written as registration writes a first account.
  void add_sysop() {
    UserRecord sysop;
    sysop.name = "SYSOP";
    sysop.security_level = 99;
    // Counted first, because user_files() hands counters.user_count on to the two calls that write
    // the record and its index entry.
    counters.user_count = 1;
    save_counters(store());
    write_user(user_files(), 1, sysop);
    update_index(user_files(), 0, IndexEntry{sysop.name, 1});
  }

  fs::path root_;
  platform::VirtualClock clock;
  platform::DosFileSystem dos;
  BoardConfig config;
  SystemCounters counters;
  FileNameTable files;
  RecordFile<UserRecord> users;
  RecordFile<IndexEntry> alpha;
  platform::DosFile mail;
  // Stays 0 until a test plays a caller; that test sets it together with caller, since
  // mail_files() passes both.
  int16_t caller_account = 0;
  UserRecord caller;
};

TEST_F(FreshBoard, TheCountersAndTheSystemFilesReadBackAsWritten) {
  EXPECT_EQ(counters, new_board_counters());
  EXPECT_EQ(config.board_name, new_board_config().board_name);
  counters.caller_number = 7;
  save_counters(store());
  // Parsed from the file again, as comparing with counters would only show the value assigned
  // above.
  EXPECT_EQ(parse_system_counters(read(files[FileNameTable::kCounters])).caller_number, 7);
  // No RESPONSE.@SC open: the texts say so rather than fail.
  EXPECT_EQ(ResponseText(platform::DosFile{}, 3), "RESPONSE # 3 NOT AVAILABLE!");
}

TEST_F(FreshBoard, TheUserFileItsIndexAndNoticesTakeAFirstAccount) {
  // The fixture has written no user file yet, so this covers a board without any account.
  EXPECT_TRUE(user_file_empty(user_files()));
  add_sysop();
  EXPECT_EQ(account_count(user_files()), 1);
  EXPECT_EQ(find_user(user_files(), "SYSOP"), 1);
  EXPECT_TRUE(index_is_sound(user_files()));
  const NoticeResult notice =
      add_notice(user_files(), NoticeReader{1, false, DateStamp(clock)}, 1, " read ");
  // ASSERT guards the next line, which follows notice.record. That line compares the record handed
  // back with the one on disk, so both must carry the notice.
  ASSERT_TRUE(notice.added);
  EXPECT_EQ(read_user(user_files(), 1).notices.trimmed(), notice.record->notices.trimmed());
}

TEST_F(FreshBoard, MailIsLaidDownAndALetterDelivered) {
  add_sysop();
  // Runs before a slot is asked for, as the fixture itself lays down no mail file.
  check_mail_file(mail_files());
  const int32_t slot = free_mail_slot(mail_files());
  ASSERT_EQ(slot, 1);
  ASSERT_EQ(deliver_letter(mail_files(), 1, slot, "a letter\r"), Delivery::kDelivered);
  // Mail slots count from 1 but positions in a LetterList from 0: the first letter is entry 0 and
  // holds slot 1.
  EXPECT_EQ(LetterList(read_user(user_files(), 1).mail_waiting.view()).slot(0), slot);
  EXPECT_EQ(read_letter_block(mail_files(), slot)->substr(0, 9), "a letter\r");
}

TEST_F(FreshBoard, TheRulesOfALetterHoldOutsideACall) {
  add_sysop();
  check_mail_file(mail_files());
  caller_account = 1;
  caller = read_user(user_files(), 1);
  // Changed in memory only; the rules look at caller, not at the account on disk. Below
  // kFreeMailLevel, 3 letters sent use up the allowance and 2 do not.
  caller.security_level = kFreeMailLevel - 1;
  caller.mail_sent = 3;
  EXPECT_EQ(letter_refusal(mail_files(), 1), LetterRefusal::kAllowanceUsed);
  caller.mail_sent = 2;
  EXPECT_EQ(letter_refusal(mail_files(), 2), LetterRefusal::kNoSuchAccount);
  ASSERT_EQ(letter_refusal(mail_files(), 1), LetterRefusal::kNone);
  EXPECT_FALSE(may_send_anonymously(caller, config, 1)) << "never to the sysop";
  ASSERT_EQ(store_caller_letter(mail_files(), 1, "a note\r"), Delivery::kDelivered);
  // Storing the letter raises the count from 2 to 3 in the test's own caller, so mail_files() must
  // give access to that record and not to a copy.
  EXPECT_EQ(caller.mail_sent, 3);
  EXPECT_EQ(LetterList(caller.mail_waiting.view()).size(), 1U) << "the caller's own mailbox";
}

TEST_F(FreshBoard, AnUploadedTextIsSplitAndFilteredWithoutAFile) {
  // A line is split after 301 characters, so the 700 become 301 + 301 + 98. With "fine" and the
  // line holding the escape sequence, that makes five; the last is replaced as a whole and counted
  // in bombs.
  const FilteredText text =
      filtered_upload_lines(std::string(700, 'x') + "\rfine\r\x1b[0;\"p\"bomb\r");
  ASSERT_EQ(text.lines.size(), 5U);
  EXPECT_EQ(text.lines[0].size(), 301U);
  EXPECT_EQ(text.lines[2].size(), 98U);
  EXPECT_EQ(text.lines[3], "fine");
  EXPECT_EQ(text.lines[4], kDefusedBombLine);
  EXPECT_EQ(text.bombs, 1);
}

TEST_F(FreshBoard, TheFirstSubTakesAMessage) {
  // Declared before the OpenSub that is built on it, so it is also destroyed after it.
  SubTable table(store());
  ASSERT_EQ(table.total(), counters.sub_count);
  OpenSub sub(store(), table, 1);
  ASSERT_TRUE(sub.usable());
  const auto posted =
      sub.post({"Hello", kTypedMessage, false, 1, "first\r", false}, Author{"Sysop", 1});
  ASSERT_TRUE(posted.has_value());
  // count() is asked for after the post, so it is the number of the new message. Only the first
  // six bytes of its text are compared.
  const MessageHeader header = sub.header(sub.count());
  EXPECT_EQ(header.author.trimmed(), "Sysop");
  EXPECT_EQ(sub.text(header).bytes.substr(0, 6), "first\r");
}

TEST_F(FreshBoard, TheFileAreaListsItsDirectoriesAndTakesAnUpload) {
  UserRecord sysop;
  sysop.security_level = 99;
  FileAreaStore area(store(), sysop);
  load_directories(area);
  int16_t visible = 2;
  ListRepair repair;
  // Set beforehand to show that select_directory() clears it; a flag that began as false would
  // prove nothing.
  repair.mismatch = true;
  ASSERT_EQ(select_directory(area, visible, &repair), 2);
  EXPECT_FALSE(repair.renamed || repair.mismatch);
  area.file.file_name = "NEW.ZIP";
  // Noted before the upload, because append_file() raises area.dir.file_count itself. The new
  // record is the last, so the raised count is also its number.
  const int16_t held = area.dir.file_count;
  EXPECT_EQ(append_file(area, false, {"Sysop", 1, clock}), 2);
  EXPECT_EQ(area.dir.file_count, held + 1);
  EXPECT_EQ(read_file_record(area, area.dir.file_count).uploader.trimmed(), "Sysop  (#1)");
}

TEST_F(FreshBoard, TheDoorsOfANewBoardAreListed) {
  const DoorFile doors(store());
  // The count comes from the counters and the doors from new_board_doors(), two separate sources
  // that must agree.
  ASSERT_EQ(doors.count(), counters.door_count);
  // Only the name is compared, so the empty date does not matter here.
  EXPECT_EQ(doors.read(1).name, new_board_doors("").front().name);
}

TEST_F(FreshBoard, TheLogsAndTheBbsListTakeTheirLines) {
  CallRecordInputs call;
  call.now = DateStamp(clock);
  call.activity = "Logon";
  append_call_record(dos, files[FileNameTable::kCallLog], call);
  EXPECT_NE(read(files[FileNameTable::kCallLog]).find("Logon"), std::string::npos);

  // The last value is in seconds: 65 is logged as 00:01:05. The file holds just this line, so all
  // of it can go to the parser.
  append_daily_log(dos, config.text_directory, {1, "Sysop", 1, call.now, 2400, 65});
  EXPECT_EQ(parse_daily_log_line(read(daily_log_path(config.text_directory)))->time_on, "00:01:05");

  const std::string list = config.text_directory + "BBSLIST.TXT";
  // The entry is found again by its telephone number, and a number that was not added is not
  // found.
  add_bbs_entry(dos, list, config.board_name, {"Rusty", "555-123-4567", "2400", "2400", "PC"});
  EXPECT_TRUE(bbs_listed(dos, list, "555-123-4567"));
  EXPECT_FALSE(bbs_listed(dos, list, "555-000-0000"));
}

}  // namespace
}  // namespace tw::store
