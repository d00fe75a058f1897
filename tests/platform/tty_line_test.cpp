#include "platform/line/tty_line.h"

#include <gtest/gtest.h>
#include <termios.h>

#include "platform/core/runtime_error.h"
#include "support/bare_pc.h"
#include "support/host_line.h"

namespace tw::platform {
namespace {

using testing::pump;

TEST(TtyLineMapping, NearestHostBaud) {
  struct Case {
    int32_t uart;
    int32_t host;
  };
  for (const Case c : {Case{2400, 2400}, Case{115200 / 7, 19200}, Case{115200 / 3, 38400},
                       Case{115200 / 2, 57600}, Case{115200, 115200}, Case{115200 / 860, 134},
                       Case{115200 / 1047, 110}, Case{2, 50}, Case{115200 / 5, 19200}}) {
    EXPECT_EQ(nearest_host_baud(c.uart), c.host) << c.uart;
  }
}

TEST(TtyLineMapping, LineControlToTermios) {
  struct Case {
    uint8_t lcr;
    unsigned flags;
  };
  for (const Case c :
       {Case{0x03, CS8}, Case{0x1A, CS7 | PARENB}, Case{0x0B, CS8 | PARENB | PARODD},
        Case{0x2B, CS8 | PARENB | PARODD | CMSPAR}, Case{0x3F, CS8 | CSTOPB | PARENB | CMSPAR},
        Case{0x00, CS5}, Case{0x35, CS6 | CSTOPB}}) {
    EXPECT_EQ(termios_framing(c.lcr), c.flags) << int{c.lcr};
  }
}

TEST(TtyLine, AMissingDeviceIsARuntimeError) {
  VirtualClock clock;
  try {
    TtyLine line(clock, "/dev/no-such-serial-port");
    FAIL() << "opened";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), ErrorNumber::kPathNotFound);
  }
  EXPECT_THROW(TtyLine(clock, "/dev/null"), RuntimeError) << "not a terminal";
}

// A child gets the device itself; the line leaves it alone meanwhile, and a carrier drop ends a
// child that ignores its input and the hang-up signal.
TEST(TtyLineLender, LendsTheDeviceAndEndsTheChildOnCarrierLoss) {
  testing::BarePc bench;
  testing::PtyMaster modem;
  TtyLine line(bench.clock(), modem.slave_path());
  Pc& pc = bench.pc();
  pc.events().add(&line);
  const int fd = line.lend();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "the child reads in blocking mode";
  const int echo = testing::spawn_on(fd, {"cat"});
  line.child_started(echo);
  modem.write("ping");
  ASSERT_TRUE(pump(pc, [&] {
    modem.read();
    return modem.received() == "ping";
  })) << "the child, not the line, read it";
  EXPECT_EQ(line.receive(), std::nullopt);
  ::kill(echo, SIGTERM);
  testing::child_end(echo, true);
  line.take_back();
  modem.write("x");
  EXPECT_TRUE(pump(pc, [&] { return line.receive() == uint8_t{'x'}; })) << "the line reads again";

  const int fd2 = line.lend();
  ASSERT_GE(fd2, 0);
  const int stubborn =
      testing::spawn_on(fd2, {"sh", "-c", "trap '' HUP; echo ready; exec sleep 1000"});
  line.child_started(stubborn);
  modem.received().clear();
  ASSERT_TRUE(pump(pc, [&] {
    modem.read();
    return modem.received().find("ready") != std::string::npos;
  }));
  modem.close();
  EXPECT_TRUE(pump(pc, [&] { return !line.carrier(); }));
  EXPECT_EQ(testing::child_end(stubborn, false), -1) << "it ignores SIGHUP";
  bench.clock().advance_ms(ChildHangup::kTermAfterMs);
  pc.events().wait(0);
  EXPECT_EQ(testing::child_end(stubborn, true), SIGTERM);
  line.take_back();
  EXPECT_EQ(line.lend(), -1) << "no carrier, no line to lend";
  pc.events().remove(&line);
}

// A child may leave the device as it liked it (cooked, echoing, CR read as LF): the line takes
// it back in its own raw settings.
TEST(TtyLineLender, TheLineGetsItsSettingsBackFromTheChild) {
  testing::BarePc bench;
  testing::PtyMaster modem;
  TtyLine line(bench.clock(), modem.slave_path());
  Pc& pc = bench.pc();
  pc.events().add(&line);
  const int child = testing::spawn_on(line.lend(), {"stty", "sane"});
  line.child_started(child);
  EXPECT_EQ(testing::child_end(child, true), 0);
  line.take_back();
  modem.write("ab\r");
  std::string got;
  ASSERT_TRUE(pump(pc, [&] {
    while (const auto b = line.receive())
      got.push_back(static_cast<char>(*b));
    return got.size() >= 3;
  })) << got;
  EXPECT_EQ(got, "ab\r");
  modem.read();
  EXPECT_EQ(modem.received(), "") << "no echo";
  pc.events().remove(&line);
}

// A serial line lent to a child is not made its controlling terminal: when the leader of a
// session ends, the kernel hangs up its controlling terminal if that is a serial port, which
// drops DTR (HUPCL) and so the modem's call, after every door or transfer. The line's own carrier
// watch ends the child on a hang-up instead.
TEST(TtyLineLender, TheChildDoesNotGetTheLineAsItsControllingTerminal) {
  Pc::Devices devices;
  devices.clock = std::make_unique<SystemClock>();
  Pc pc(std::move(devices));
  testing::PtyMaster modem;
  pc.attach_line(1, std::make_unique<TtyLine>(pc.clock(), modem.slave_path()));
  ChildSpec child_spec;
  child_spec.argv = {"sh", "-c",
                     "if (: </dev/tty) 2>/dev/null; then echo ctty; else echo none; fi"};
  child_spec.terminal = ChildTerminal::kLine;
  const ChildResult result = pc.launcher().run(child_spec);
  EXPECT_TRUE(result.started);
  modem.read();
  EXPECT_EQ(modem.received(), "none\n");
}

}  // namespace
}  // namespace tw::platform
