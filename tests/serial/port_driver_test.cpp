/*
 * Drives the serial port driver against a test line behind an emulated UART and checks both ends:
 * what the driver reports, and what the UART registers, interrupt mask and line then hold. The
 * fixture puts a line on COM1 but leaves the port closed, so a test can look at closed behaviour
 * before it calls open(). Received bytes go from the line's queue through the interrupt into the
 * receive ring and come out one at a time by PortReadChar; sent bytes pass through the transmit
 * ring to the line.
 */
#include "serial/port_driver.h"

#include <gtest/gtest.h>

#include "support/bare_pc.h"

namespace tw::serial {
namespace {

using platform::TestLine;

class PortDriverTest : public ::testing::Test {
 protected:
  PortDriverTest() : line_(bench_.attach_test_line(1)), driver_(pc()) {}
  platform::Pc& pc() { return bench_.pc(); }
  uint8_t in(int offset) { return pc().io().in(static_cast<uint16_t>(0x3F8 + offset)); }
  void out(int offset, uint8_t value) {
    pc().io().out(static_cast<uint16_t>(0x3F8 + offset), value);
  }
  // With DLAB (80h in the line control register) set, offsets 0 and 1 are the divisor's low and
  // high byte instead of data and interrupt enable. The old value goes back afterwards, or later
  // reads of in(1) would show the divisor.
  uint16_t divisor() {
    const uint8_t lcr = in(3);
    out(3, lcr | 0x80);
    const uint16_t d = static_cast<uint16_t>(in(0) | (in(1) << 8));
    out(3, lcr);
    return d;
  }
  void open() { ASSERT_EQ(driver_.PortOpen(1, 1024, 128), 0); }
  // An empty string means nothing to read; a received byte 0 comes as a string of one character
  // and does not end the loop.
  std::string read_all() {
    std::string text;
    for (std::string c = driver_.PortReadChar(); !c.empty(); c = driver_.PortReadChar())
      text += c;
    return text;
  }

  // Must stay ahead of line_ and driver_: members are built in this order and both are made from
  // bench_.
  testing::BarePc bench_;
  TestLine& line_;
  PortDriver driver_;
};

TEST_F(PortDriverTest, OpenResults) {
  EXPECT_EQ(driver_.PortOpen(0, 1024, 128), 2);
  EXPECT_EQ(driver_.PortOpen(5, 1024, 128), 2);
  EXPECT_EQ(driver_.PortOpen(2, 1024, 128), 2) << "no UART at 2F8h";
  EXPECT_EQ(driver_.PortOpen(1, 0, 128), 3);
  EXPECT_FALSE(driver_.is_open());
  EXPECT_EQ(driver_.base(), 0);

  open();
  EXPECT_TRUE(driver_.is_open());
  EXPECT_EQ(driver_.base(), 0x3F8);
  // 0Bh is DTR, RTS and OUT2, which on a PC lets the UART's interrupt through to the PIC; 01h
  // enables the received-data interrupt alone.
  EXPECT_EQ(in(4), 0x0B);
  EXPECT_EQ(in(1), 0x01);
  EXPECT_TRUE(line_.dtr());
  EXPECT_TRUE(line_.rts());

  line_.queue("kept");
  pc().wait(0);
  EXPECT_EQ(driver_.PortOpen(1, 16, 16), 1);
  EXPECT_EQ(driver_.PortRxCount(), 4) << "a second open changes nothing";
  EXPECT_EQ(read_all(), "kept");
}

// Each COM port: its vector, its PIC bit, and bytes arriving through its interrupt.
TEST(PortDriverPorts, EachComPortUsesItsVectorAndIrq) {
  struct Case {
    int com;
    uint16_t base;
    int vector;
    uint8_t irq_bit;
  };
  // Ports 1 and 3 share IRQ 4, ports 2 and 4 IRQ 3. The vector is 8 plus the IRQ and the mask bit
  // is 1 shifted by it, so IRQ 4 gives 0Ch and 10h.
  for (const Case c : {Case{1, 0x3F8, 0x0C, 0x10}, Case{2, 0x2F8, 0x0B, 0x08},
                       Case{3, 0x3E8, 0x0C, 0x10}, Case{4, 0x2E8, 0x0B, 0x08}}) {
    testing::BarePc bench;
    TestLine& line = bench.attach_test_line(c.com);
    PortDriver driver(bench.pc());
    const uint8_t mask_before = bench.pc().cpu().mask();
    ASSERT_EQ(driver.PortOpen(static_cast<int16_t>(c.com), 1024, 128), 0) << c.com;
    EXPECT_EQ(driver.base(), c.base);
    EXPECT_TRUE(bench.pc().cpu().vector(c.vector)) << c.com;
    EXPECT_EQ(bench.pc().cpu().mask(), mask_before & ~c.irq_bit) << c.com;
    line.queue("hi");
    bench.pc().wait(0);
    EXPECT_EQ(driver.PortRxCount(), 2) << c.com;
  }
}

TEST_F(PortDriverTest, LineFormat) {
  driver_.PortSetLine("E", 7, 1);
  EXPECT_EQ(in(3), 0x03) << "ignored while closed";
  open();
  struct Case {
    const char* parity;
    int16_t data;
    int16_t stop;
    uint8_t lcr;
  };
  // The low two bits are the data bits less 5, 04h is the longer stop, and parity takes 38h: E71
  // is 02h + 18h = 1Ah, s82 is 03h + 04h + 38h = 3Fh. The first letter decides, in either case,
  // and an empty or unknown one means no parity.
  for (const Case c : {Case{"n", 8, 1, 0x03}, Case{"E", 7, 1, 0x1A}, Case{"s", 8, 2, 0x3F},
                       Case{"odd", 8, 1, 0x0B}, Case{"M", 7, 2, 0x2E}, Case{"", 5, 1, 0x00},
                       Case{"X", 6, 1, 0x01}}) {
    driver_.PortSetLine(c.parity, c.data, c.stop);
    EXPECT_EQ(in(3), c.lcr) << c.parity << c.data << c.stop;
    EXPECT_EQ(line_.line_control(), c.lcr);
  }
}

TEST_F(PortDriverTest, Speed) {
  driver_.PortSetSpeed(2400);
  EXPECT_EQ(divisor(), 12) << "ignored while closed";
  open();
  driver_.PortSetLine("E", 7, 1);
  struct Case {
    int32_t speed;
    uint16_t divisor;
  };
  // The divisor is 115200 / speed rounded down, so 65535 gives 1. Speeds above 65535 get the 3 of
  // 38400 bps; 1 and below get the 384 of 300 bps, as 115200 / 1 would not fit the 16-bit latch.
  for (const Case c :
       {Case{2400, 48}, Case{38400, 3}, Case{115200, 3}, Case{65536, 3}, Case{300, 384},
        Case{1, 384}, Case{-9600, 384}, Case{65535, 1}, Case{2, 57600}}) {
    driver_.PortSetSpeed(c.speed);
    EXPECT_EQ(divisor(), c.divisor) << c.speed;
  }
  EXPECT_EQ(line_.bits_per_second(), 2);
  EXPECT_EQ(in(3), 0x1A) << "the line format survives, DLAB is clear";
}

TEST_F(PortDriverTest, ReceivingAndCarrier) {
  EXPECT_EQ(driver_.PortCarrier(), 0);
  line_.set_carrier(true);
  EXPECT_EQ(driver_.PortCarrier(), 0) << "no port open";
  EXPECT_EQ(driver_.PortReadChar(), "");
  open();
  EXPECT_EQ(driver_.PortCarrier(), -1);
  EXPECT_EQ(driver_.PortReadChar(), "");
  line_.queue("RING\r\n");
  pc().wait(0);
  EXPECT_EQ(driver_.PortRxCount(), 6);
  EXPECT_EQ(driver_.PortReadChar(), "R");
  EXPECT_EQ(read_all(), "ING\r\n");
  line_.queue("xyz");
  pc().wait(0);
  driver_.PortFlushRx();
  EXPECT_EQ(driver_.PortRxCount(), 0);
  EXPECT_EQ(driver_.PortReadChar(), "");
  line_.set_carrier(false);
  EXPECT_EQ(driver_.PortCarrier(), 0);
}

TEST_F(PortDriverTest, AFullReceiveRingDropsTheNewestBytes) {
  open();
  std::string burst;
  for (int i = 0; i < 1030; ++i)
    burst.push_back(static_cast<char>(i % 251));
  line_.queue(burst);
  pc().wait(0);
  // Of 1030 bytes the first 1024 stay and the last six are lost. Reading one frees one slot, which
  // Z takes: the rest is bytes 1 to 1023, then Z.
  EXPECT_EQ(driver_.PortRxCount(), 1024);
  EXPECT_EQ(driver_.PortReadChar(), std::string(1, burst[0]));
  line_.queue("Z");
  pc().wait(0);
  EXPECT_EQ(driver_.PortRxCount(), 1024);
  const std::string rest = read_all();
  EXPECT_EQ(rest, burst.substr(1, 1023) + "Z");
}

TEST_F(PortDriverTest, Sending) {
  driver_.PortSend("lost");
  EXPECT_EQ(line_.sent(), "") << "no port open";
  open();
  driver_.PortSendLine("AT");
  driver_.PortSend("");
  EXPECT_EQ(line_.sent(), "AT\r\n");
  EXPECT_EQ(driver_.PortTxCount(), 0);
  EXPECT_EQ(in(1), 0x01) << "the routine stops transmit interrupts when the ring is empty";
}

// A line that cannot take bytes fills the ring; PortSend then waits (with interrupts enabled)
// instead of spinning, and every byte arrives in order once the line takes them again.
TEST_F(PortDriverTest, SendWaitsWhileTheTransmitRingIsFull) {
  open();
  line_.set_transmit_ready(false);
  std::string text;
  for (int i = 0; i < 300; ++i)
    text.push_back(static_cast<char>('a' + i % 26));
  int waits = 0;
  // The line is made ready only from inside PortSend's wait; without this handler nothing would
  // let the 300 bytes finish.
  bench_.set_idle_handler([&](int) {
    ++waits;
    EXPECT_TRUE(pc().cpu().enabled());
    EXPECT_EQ(driver_.PortTxCount(), 128);
    line_.set_transmit_ready(true);
  });
  driver_.PortSend(text);
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(line_.sent(), text);

  // A flush drops what is still waiting.
  line_.set_transmit_ready(false);
  driver_.PortSend("abc");
  EXPECT_EQ(driver_.PortTxCount(), 2) << "one byte waits in the UART";
  driver_.PortFlushTx();
  line_.set_transmit_ready(true);
  pc().wait(0);
  EXPECT_EQ(line_.sent(), text + "a");
}

TEST_F(PortDriverTest, CloseRestoresWhatItFound) {
  struct Case {
    uint8_t mcr_at_open;
    bool dtr_before_close;
    uint8_t mcr_after_close;
  };
  // After the close the modem control register holds the value found at open, plus DTR if it was
  // still up: 08h with DTR up becomes 09h, while 01h stays 01h even when DTR was dropped.
  for (const Case c : {Case{0x00, true, 0x01}, Case{0x00, false, 0x00}, Case{0x01, false, 0x01},
                       Case{0x08, true, 0x09}, Case{0x03, false, 0x03}}) {
    testing::BarePc bench;
    bench.attach_test_line(1);
    platform::Pc& p = bench.pc();
    PortDriver driver(p);
    bool old_routine_ran = false;
    p.cpu().set_vector(0x0C, [&] { old_routine_ran = true; });
    p.io().out(0x3F8 + 4, c.mcr_at_open);
    p.io().out(0x3F8 + 1, 0x08);
    ASSERT_EQ(driver.PortOpen(1, 1024, 128), 0);
    // Something else unmasks IRQ 3 while the port is open: that change survives the close.
    p.io().out(0x21, p.io().in(0x21) & ~0x08);
    driver.PortSetDtr(c.dtr_before_close ? 1 : 0);
    EXPECT_EQ(p.io().in(0x3F8 + 4) & 0x01, c.dtr_before_close ? 1 : 0);
    driver.PortClose();
    EXPECT_FALSE(driver.is_open());
    EXPECT_EQ(p.io().in(0x3F8 + 4), c.mcr_after_close) << int{c.mcr_at_open};
    EXPECT_EQ(p.io().in(0x3F8 + 1), 0x08);
    // Only the port's own bit returns: B8h had IRQ 4 masked (10h), opening cleared it and closing
    // sets it again, while IRQ 3 stays cleared, giving B0h. Writing back the whole mask saved at
    // open would undo that.
    EXPECT_EQ(p.cpu().mask(), 0xB8 & ~0x08);
    p.cpu().vector(0x0C)();
    EXPECT_TRUE(old_routine_ran);
    driver.PortClose();  // closing a closed port does nothing
    EXPECT_EQ(p.io().in(0x3F8 + 4), c.mcr_after_close);
  }
}

TEST_F(PortDriverTest, RingsAreKeptAcrossACloseAndReopen) {
  open();
  line_.queue("abc");
  pc().wait(0);
  driver_.PortClose();
  EXPECT_EQ(driver_.PortRxCount(), 3);
  EXPECT_EQ(driver_.PortReadChar(), "") << "nothing is read from a closed port";
  open();
  EXPECT_EQ(driver_.PortRxCount(), 0) << "opening starts with empty rings";
}

// A caller pastes a few KB in one burst on a line paced at the port rate; the board echoes each
// byte as it reads it. Nothing is lost either way.
TEST_F(PortDriverTest, KilobytesThroughBothRings) {
  open();
  driver_.PortSetSpeed(38400);
  line_.set_paced(true);
  std::string pasted;
  for (int i = 0; i < 5000; ++i)
    pasted.push_back(static_cast<char>(i * 7 % 256));
  line_.queue(pasted);
  std::string received;
  while (received.size() < pasted.size()) {
    // The text is far larger than the 1024-byte and 128-byte rings, so each round has to empty the
    // receive ring and PortSend has to wait for room.
    if (driver_.PortRxCount() == 0) pc().wait(-1);
    const std::string chunk = read_all();
    received += chunk;
    driver_.PortSend(chunk);
  }
  EXPECT_EQ(received, pasted);
  EXPECT_EQ(line_.sent(), pasted);
  EXPECT_LE(driver_.PortRxCount(), 0);
}

}  // namespace
}  // namespace tw::serial
