#pragma once
// A board on a simulated PC for the terminal's tests: an ANSI caller at the local console unless a
// test says otherwise, the text window on rows 1-24 as the start-up leaves it.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "board/board.h"
#include "platform/line/test_line.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"
#include "support/dialogue.h"
#include "support/real_deadline.h"
#include "support/test_pc.h"

namespace tw::terminal {

class TerminalTest : public ::testing::Test {
 protected:
  TerminalTest() {
    board.user.ansi = 1;
    board.call.text_rows = 24;
    screen().view_print(1, 24);
  }

  // A remote call at this speed on COM1 with the carrier up, the PC run once to see it.
  void go_remote(int16_t speed = 2400) {
    carrier_up(speed);
    pc->wait(0);
  }
  // The same without running the PC, for a call that comes up once a dialogue is under way.
  void carrier_up(int16_t speed = 2400) {
    line.set_carrier(true);
    ASSERT_EQ(port.PortOpen(1, 1024, 128), 0);
    board.call.remote_speed = speed;
    board.call.uart_base = port.base();
  }
  // The caller's side of a dialogue: everything the line transmits.
  void listen(testing::Dialogue& d) {
    line.set_transmit_listener(
        [&d](uint8_t byte) { d.remote().append(std::string(1, static_cast<char>(byte))); });
  }
  // The caller types (a remote call must be on).
  void caller_types(testing::Dialogue& d, std::string_view keys) {
    line.queue(keys);
    d.changed();
  }
  // What the caller has received since the last look (after the transmit ring has drained, for
  // at most ten virtual seconds, or a real limit when a test's idle handler holds the clock).
  std::string received() {
    const int64_t give_up_ms = pc->clock().monotonic_ms() + 10'000;
    for (const testing::RealDeadline limit;
         port.PortTxCount() > 0 && pc->clock().monotonic_ms() < give_up_ms && !limit.passed();)
      pc->wait(10);
    pc->wait(0);
    return line.take_sent();
  }

  [[nodiscard]] platform::Screen& screen() { return pc->screen(); }
  [[nodiscard]] std::string row(int r) const { return pc->screen().row_text(r); }
  // Row r from column `from` (1-based), `count` characters.
  [[nodiscard]] std::string cells(int r, int from, int count) const {
    return row(r).substr(static_cast<size_t>(from - 1), static_cast<size_t>(count));
  }
  [[nodiscard]] uint8_t attr(int r, int c) const { return pc->screen().cell(r, c).attr; }
  // Whether a row of the text window (rows 1-24) shows `text`.
  [[nodiscard]] bool on_screen(std::string_view text) const {
    for (int r = 1; r <= 24; ++r)
      if (row(r).find(text) != std::string::npos) return true;
    return false;
  }
  // The host path of a file below drive C: ("FILES/GAME.ZIP").
  [[nodiscard]] std::string host(std::string_view below_c) const {
    return (test_pc.drive_c() / below_c).string();
  }
  void type(std::string_view keys) { pc->keyboard().type(keys); }
  [[nodiscard]] platform::VirtualClock& clock() { return test_pc.clock(); }
  [[nodiscard]] platform::RecordingSpeaker& speaker() { return test_pc.speaker(); }

 protected:
  testing::TestPc test_pc;
  platform::Pc* pc = &test_pc.pc();
  platform::TestLine& line = test_pc.attach_test_line(1);
  serial::PortDriver port{*pc};
  board::Board board{*pc, port};
};

}  // namespace tw::terminal
