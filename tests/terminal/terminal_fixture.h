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
#include "support/test_pc.h"

namespace tw::terminal {

class TerminalTest : public ::testing::Test {
 protected:
  TerminalTest() {
    board.user.ansi = 1;
    board.call.text_rows = 24;
    screen().view_print(1, 24);
  }

  // A remote call at 2400 bps on COM1 with the carrier up.
  void go_remote(int16_t speed = 2400) {
    line.set_carrier(true);
    ASSERT_EQ(port.PortOpen(1, 1024, 128), 0);
    board.call.connect_speed = speed;
    board.call.uart_base = port.base();
    pc->wait(0);
  }
  // What the caller has received since the last look (after the transmit ring has drained).
  std::string received() {
    for (int i = 0; i < 1000 && port.PortTxCount() > 0; ++i)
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
  [[nodiscard]] uint8_t attr(int r, int c) { return screen().cell(r, c).attr; }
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
