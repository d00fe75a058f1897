#pragma once
// A board on a simulated PC for the account tests: the terminal bench (an ANSI caller at the
// local console unless a test says otherwise, the text window on rows 1-24) with the data and
// text directories on drive C:, the user file, index and a small response file open, and
// counters in BBSDATA.@SC. Whole exchanges run as dialogues in lock step with the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "board/board.h"
#include "board/store_access.h"
#include "store/mail/mail_file.h"
#include "store/system/file_name_table.h"
#include "store/system/response_source.h"
#include "store/users/user_file.h"
#include "support/dialogue.h"
#include "terminal/terminal_fixture.h"

namespace tw::testing {

class AccountTest : public terminal::TerminalTest {
 protected:
  static constexpr const char* kUsers = "C:\\TWBBS\\DATA\\USERS.@SC";
  static constexpr const char* kAlpha = "C:\\TWBBS\\DATA\\ALPHAUSR.@SC";
  static constexpr const char* kResponse = "C:\\TWBBS\\DATA\\RESPONSE.@SC";
  static constexpr const char* kCounters = "C:\\TWBBS\\BBSDATA.@SC";
  static constexpr const char* kText = "C:\\TWBBS\\TEXT\\";
  static constexpr const char* kMail = "C:\\TWBBS\\MAIL\\MAIL.@SC";

  AccountTest() {
    board.config.board_name = "Tarnwick Test";
    board.config.text_directory = kText;
    board.config.data_directory = "C:\\TWBBS\\DATA\\";
    board.config.new_user_level = 10;
    board.config.time_limits.fill(60);
    board.files[store::FileNameTable::kUsers] = kUsers;
    board.files[store::FileNameTable::kAlphaIndex] = kAlpha;
    board.files[store::FileNameTable::kCounters] = kCounters;
    test_pc.write_file(kText + std::string("MAINMENU.ASC"), "The main menu\r\n");
    test_pc.write_file(kText + std::string("MAINMENU.ANS"),
                       "\x03"
                       "1The main menu\r\n");
    test_pc.write_file(kResponse, store::build_response_file({{25, "Reading is OFF"},
                                                              {26, "Reading is ON!"},
                                                              {27, "About reading."},
                                                              {28, "Notices are ON"},
                                                              {29, "Notices are OFF"},
                                                              {30, "About notices."},
                                                              {31, "Private board."},
                                                              {32, "Ask the sysop."},
                                                              {37, "Not validated."},
                                                              {38, "Call back later."},
                                                              {39, "Thanks."},
                                                              {281, "Macro help."},
                                                              {313, "Macro test."},
                                                              {349, "Welcome one."},
                                                              {356, "First user note."},
                                                              {359, "Last note."}}));
    reopen();
  }

  void reopen() {
    board.open.close_all();
    board.open.users = store::RecordFile<store::UserRecord>(pc->dos(), kUsers);
    board.open.alpha = store::RecordFile<store::IndexEntry>(pc->dos(), kAlpha);
    board.open.response = pc->dos().open(kResponse, platform::OpenMode::kRandom, 99);
  }

  // Writes an account and keeps the user count and the index in step.
  store::UserRecord& add_user(int number, std::string_view name, std::string_view password,
                              int16_t level) {
    store::UserRecord& record = accounts[number];
    record.name = name;
    record.password = password;
    record.security_level = level;
    record.mail_sent = 1;
    record.calls = 5;
    record.last_call = "Aug 01, 1992 10:00 A";
    save_user(number);
    return record;
  }
  void save_user(int number) {
    board::write_user(board, number, accounts[number]);
    if (board.counters.user_count < number)
      board.counters.user_count = static_cast<int16_t>(number);
    board::update_index(board, 2);
  }

  // Account `number` as the caller on line: this record in memory, and the name as the logon
  // shows it.
  void put_on_line(int number, const store::UserRecord& record) {
    board.user = record;
    board.call.account_number = static_cast<int16_t>(number);
    board.call.user_name = store::ProperCase(record.name.trimmed());
  }

  // MAIL.@SC laid down empty in C:\TWBBS\MAIL, as a new board has it.
  void lay_mail_file() {
    std::filesystem::create_directories(test_pc.drive_c() / "TWBBS" / "MAIL");
    board.files[store::FileNameTable::kMail] = kMail;
    board::create_mail_file(board);
  }

  [[nodiscard]] std::string activity() const { return board.activity.text(); }

  std::map<int, store::UserRecord> accounts;
};

}  // namespace tw::testing
