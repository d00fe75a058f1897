#pragma once
// A board on a simulated PC for the account tests: the data and text directories on drive C:,
// the user file, index and a small response file open, counters in BBSDATA.@SC, an ANSI caller
// at the local console unless a test says otherwise. Whole exchanges run as dialogues in lock
// step with the test.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "board/board.h"
#include "board/file_name_table.h"
#include "board/response_source.h"
#include "board/user_file.h"
#include "platform/line/test_line.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"
#include "support/dialogue.h"
#include "support/test_pc.h"

namespace tw::testing {

class AccountTest : public ::testing::Test {
 protected:
  static constexpr const char* kUsers = "C:\\TWBBS\\DATA\\USERS.@SC";
  static constexpr const char* kAlpha = "C:\\TWBBS\\DATA\\ALPHAUSR.@SC";
  static constexpr const char* kResponse = "C:\\TWBBS\\DATA\\RESPONSE.@SC";
  static constexpr const char* kCounters = "C:\\TWBBS\\BBSDATA.@SC";
  static constexpr const char* kText = "C:\\TWBBS\\TEXT\\";

  AccountTest() {
    board.config.board_name = "Tarnwick Test";
    board.config.text_directory = kText;
    board.config.data_directory = "C:\\TWBBS\\DATA\\";
    board.config.new_user_level = 10;
    board.config.time_limits.fill(60);
    board.files[board::FileNameTable::kUsers] = kUsers;
    board.files[board::FileNameTable::kAlphaIndex] = kAlpha;
    board.files[board::FileNameTable::kCounters] = kCounters;
    board.call.text_rows = 24;
    board.user.ansi = 1;
    pc->screen().view_print(1, 24);
    test_pc.write_file(kText + std::string("MAINMENU.ASC"), "The main menu\r\n");
    test_pc.write_file(kText + std::string("MAINMENU.ANS"),
                       "\x03"
                       "1The main menu\r\n");
    test_pc.write_file(kResponse, board::build_response_file({{25, "Reading is OFF"},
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
    board.open.users = board::RecordFile<board::UserRecord>(pc->dos(), kUsers);
    board.open.alpha = board::RecordFile<board::IndexEntry>(pc->dos(), kAlpha);
    board.open.response = pc->dos().open(kResponse, platform::OpenMode::kRandom, 99);
  }

  // Writes an account and keeps the user count and the index in step.
  board::UserRecord& add_user(int number, std::string_view name, std::string_view password,
                              int16_t level) {
    board::UserRecord& record = accounts[number];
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

  // A remote call at this speed on COM1 with the carrier up.
  void go_remote(int16_t speed = 2400) {
    line.set_carrier(true);
    ASSERT_EQ(port.PortOpen(1, 1024, 128), 0);
    board.call.connect_speed = speed;
    board.call.uart_base = port.base();
    pc->wait(0);
  }
  // The caller's side of a dialogue: everything the line transmits.
  void listen(Dialogue& d) {
    line.set_transmit_listener(
        [&d](uint8_t byte) { d.remote().append(std::string(1, static_cast<char>(byte))); });
  }

  [[nodiscard]] std::string row(int r) const { return pc->screen().row_text(r); }
  [[nodiscard]] std::string cells(int r, int from, int count) const {
    return row(r).substr(static_cast<size_t>(from - 1), static_cast<size_t>(count));
  }
  [[nodiscard]] uint8_t attr(int r, int c) const { return pc->screen().cell(r, c).attr; }
  [[nodiscard]] std::string activity() const { return board.activity.text(); }

  TestPc test_pc;
  platform::Pc* pc = &test_pc.pc();
  platform::TestLine& line = test_pc.attach_test_line(1);
  serial::PortDriver port{*pc};
  board::Board board{*pc, port};
  std::map<int, board::UserRecord> accounts;
};

}  // namespace tw::testing
