#include "platform/line/uart_8250.h"

#include <gtest/gtest.h>

#include "support/bare_pc.h"

namespace tw::platform {
namespace {

constexpr uint16_t kBase = 0x3F8;

class UartTest : public ::testing::Test {
 protected:
  UartTest() : line_(test_pc_.attach_test_line(1)) {}
  uint8_t in(int offset) { return pc().io().in(static_cast<uint16_t>(kBase + offset)); }
  void out(int offset, uint8_t value) {
    pc().io().out(static_cast<uint16_t>(kBase + offset), value);
  }
  Pc& pc() { return test_pc_.pc(); }
  // Counts the interrupts of IRQ 4 and acknowledges them, without servicing the UART.
  void count_irq4() {
    pc().cpu().set_vector(0x0C, [this] {
      ++interrupts_;
      pc().io().out(0x20, 0x20);
    });
    pc().cpu().set_mask(pc().cpu().mask() & ~0x10);
  }

  testing::BarePc test_pc_;
  TestLine& line_;
  int interrupts_ = 0;
};

TEST_F(UartTest, PortsWithoutAUartReadFF) {
  for (uint16_t base : {0x2F8, 0x3E8, 0x2E8}) {
    for (int offset = 0; offset < 7; ++offset)
      EXPECT_EQ(pc().io().in(static_cast<uint16_t>(base + offset)), 0xFF) << base;
  }
  EXPECT_EQ(in(7), 0xFF);  // no scratch register
  EXPECT_EQ(pc().line(2), nullptr);
  EXPECT_EQ(pc().line(1), &line_);
}

TEST_F(UartTest, SpeedAndFramingReachTheLineWhenDlabClears) {
  EXPECT_EQ(line_.bits_per_second(), 9600);
  EXPECT_EQ(line_.line_control(), 0x03);
  out(3, 0x80);
  out(0, 48);
  out(1, 0);
  EXPECT_EQ(in(0), 48);  // the latch, not RBR
  EXPECT_EQ(line_.bits_per_second(), 9600) << "nothing forwarded while DLAB is set";
  out(3, 0x1A);
  EXPECT_EQ(line_.bits_per_second(), 2400);
  EXPECT_EQ(line_.line_control(), 0x1A);
  EXPECT_EQ(in(3), 0x1A);
}

TEST_F(UartTest, Out2GatesTheInterruptLine) {
  count_irq4();
  out(1, 0x02);  // THR empty: pending at once
  pc().wait(0);
  EXPECT_EQ(interrupts_, 0) << "no OUT2, no IRQ";
  out(4, 0x03);
  EXPECT_TRUE(line_.dtr());
  EXPECT_TRUE(line_.rts());
  pc().wait(0);
  EXPECT_EQ(interrupts_, 0);
  out(4, 0x0B);
  EXPECT_GE(interrupts_, 1);
  out(4, 0x0A);
  EXPECT_FALSE(line_.dtr());
  EXPECT_EQ(in(4), 0x0A);
}

TEST_F(UartTest, InterruptIdentificationFollowsPriority) {
  out(1, 0x0F);
  EXPECT_EQ(in(2), 0x02);  // THR empty, raised by enabling it
  EXPECT_EQ(in(2), 0x01) << "reading IIR cleared the THR-empty condition";

  line_.queue("x");
  line_.set_carrier(true);
  pc().uart(1)->raise_line_status(0x02);
  out(0, 'a');  // THR written, sent, and empty again
  EXPECT_EQ(in(2), 0x06);
  EXPECT_EQ(in(5) & 0x63, 0x63);  // DR, overrun, THRE, TEMT
  EXPECT_EQ(in(2), 0x04);
  EXPECT_EQ(in(0), 'x');
  EXPECT_EQ(in(2), 0x02);
  EXPECT_EQ(in(2), 0x00);
  EXPECT_EQ(in(6), 0x80 | 0x30 | 0x08);  // DCD, CTS, DSR, delta DCD
  EXPECT_EQ(in(6), 0xB0) << "deltas clear on reading";
  EXPECT_EQ(in(2), 0x01);
  EXPECT_EQ(line_.sent(), "a");
}

TEST_F(UartTest, ModemStatusDeltas) {
  struct Case {
    std::function<void(TestLine&)> change;
    uint8_t delta;
  };
  const Case cases[] = {
      {[](TestLine& l) { l.set_clear_to_send(false); }, 0x01},
      {[](TestLine& l) { l.set_data_set_ready(false); }, 0x02},
      {[](TestLine& l) { l.set_ring(true); }, 0x00},  // only the trailing edge counts
      {[](TestLine& l) { l.set_ring(false); }, 0x04},
      {[](TestLine& l) { l.set_carrier(true); }, 0x08},
  };
  in(6);
  for (const Case& c : cases) {
    c.change(line_);
    EXPECT_EQ(in(6) & 0x0F, c.delta);
  }
}

TEST_F(UartTest, TransmitterWaitsWhileTheLineIsFull) {
  count_irq4();
  out(4, 0x08);
  out(1, 0x02);
  in(2);
  line_.set_transmit_ready(false);
  out(0, 'A');
  EXPECT_EQ(in(5) & 0x60, 0) << "THRE and TEMT low while the byte waits";
  EXPECT_EQ(line_.sent(), "");
  const int before = interrupts_;
  line_.set_transmit_ready(true);
  EXPECT_EQ(line_.sent(), "A");
  EXPECT_EQ(in(5) & 0x60, 0x60);
  pc().wait(0);
  EXPECT_GT(interrupts_, before) << "THRE rising raises the interrupt";
}

// A paced line delivers a burst, then bytes at the line rate, and loses none.
TEST_F(UartTest, PacedReceiveFollowsTheLineRate) {
  line_.set_paced(true);
  out(3, 0x80);
  out(0, 48);  // 2400 bits per second, 8N1: 240 frames a second
  out(3, 0x03);
  std::string pasted;
  for (int i = 0; i < 400; ++i)
    pasted.push_back(static_cast<char>('A' + i % 26));
  line_.queue(pasted);

  std::string received;
  auto drain = [&] {
    while (in(5) & 0x01)
      received.push_back(static_cast<char>(in(0)));
  };
  drain();
  EXPECT_EQ(received.size(), size_t{Uart8250::kReceiveBurst});
  test_pc_.clock().advance_ms(100);
  pc().wait(0);
  drain();
  EXPECT_EQ(received.size(), size_t{Uart8250::kReceiveBurst + 24});
  test_pc_.clock().advance_ms(1000);
  drain();
  EXPECT_EQ(received.size(), size_t{2 * Uart8250::kReceiveBurst + 24}) << "the burst is capped";
  // The UART asks to be woken when the next frame is due: a wait with no limit of its own
  // moves the virtual clock there instead of failing.
  while (received.size() < pasted.size()) {
    pc().wait(-1);
    drain();
  }
  EXPECT_EQ(received, pasted);
  EXPECT_EQ(line_.queued(), 0u);
}

}  // namespace
}  // namespace tw::platform
