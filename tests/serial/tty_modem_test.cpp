#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>

#include "platform/line/tty_line.h"
#include "serial/port_driver.h"
#include "support/bare_pc.h"
#include "support/host_line.h"

namespace tw::serial {
namespace {

using platform::Pc;
using platform::TtyLine;
using testing::pump;

// The board's driver on a UART on a pty: the test's side of the pty is the modem.
class TtyModemTest : public ::testing::Test {
 protected:
  TtyModemTest() {
    auto line = std::make_unique<TtyLine>(bench_.pc().clock(), modem_.slave_path());
    line_ = line.get();
    bench_.pc().attach_line(1, std::move(line));
  }
  Pc& pc() { return bench_.pc(); }
  std::string read_all() {
    std::string text;
    for (std::string c = driver_.PortReadChar(); !c.empty(); c = driver_.PortReadChar())
      text += c;
    return text;
  }

  testing::BarePc bench_;
  testing::PtyMaster modem_;
  TtyLine* line_ = nullptr;
  PortDriver driver_{bench_.pc()};
};

TEST_F(TtyModemTest, ModemDialogueAndBulkBothWays) {
  EXPECT_FALSE(line_->has_modem_lines());
  EXPECT_EQ(pc().line_lender(), line_);
  ASSERT_EQ(driver_.PortOpen(1, 1024, 128), 0);
  driver_.PortSetLine("E", 7, 1);
  driver_.PortSetSpeed(2400);
  driver_.PortSetDtr(0);
  driver_.PortSetDtr(-1);
  {
    const int slave = ::open(modem_.slave_path().c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    ASSERT_EQ(::tcgetattr(slave, &t), 0);
    ::close(slave);
    // A pty keeps CS8 without parity whatever it is told; the carrier must matter.
    EXPECT_EQ(t.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(::cfgetospeed(&t), speed_t{B2400});
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
  }
  EXPECT_EQ(driver_.PortCarrier(), -1) << "a pty has no carrier line: present";

  driver_.PortSetSpeed(38400);
  driver_.PortSend("AT\r");
  ASSERT_TRUE(pump(pc(), [&] {
    modem_.read();
    return modem_.received() == "AT\r";
  }));
  modem_.write("OK\r\n");
  std::string got;
  ASSERT_TRUE(pump(pc(), [&] {
    got += read_all();
    return got == "OK\r\n";
  })) << got;

  std::string bulk;
  for (int i = 0; i < 3000; ++i)
    bulk.push_back(static_cast<char>(i % 256));
  modem_.write(bulk);
  modem_.received().clear();
  got.clear();
  ASSERT_TRUE(pump(pc(), [&] {
    const std::string chunk = read_all();
    got += chunk;
    driver_.PortSend(chunk);
    modem_.read();
    return modem_.received().size() == bulk.size();
  }));
  EXPECT_EQ(got, bulk);
  EXPECT_EQ(modem_.received(), bulk);

  modem_.close();
  EXPECT_TRUE(pump(pc(), [&] { return driver_.PortCarrier() == 0; })) << "the line hung up";
  driver_.PortSend("into a dead line");  // taken and dropped, never waited on
}

// With lines on two COM ports, children on the caller's line get the line of the port the
// board opened, whichever was attached last.
TEST(TtyModem, TheLineLentToChildrenIsTheOneOnTheOpenPort) {
  testing::BarePc bench;
  testing::PtyMaster modem1;
  testing::PtyMaster modem2;
  auto first = std::make_unique<TtyLine>(bench.pc().clock(), modem1.slave_path());
  TtyLine* com1 = first.get();
  bench.pc().attach_line(1, std::move(first));
  bench.pc().attach_line(2, std::make_unique<TtyLine>(bench.pc().clock(), modem2.slave_path()));
  PortDriver driver(bench.pc());
  ASSERT_EQ(driver.PortOpen(1, 1024, 128), 0);
  EXPECT_EQ(bench.pc().line_lender(), com1);
  driver.PortClose();
  EXPECT_EQ(bench.pc().line_lender(), com1) << "also while the port is closed for a door";
}

}  // namespace
}  // namespace tw::serial
