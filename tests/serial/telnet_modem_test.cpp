// The board's modem dialogue through the serial driver and the UART to the virtual modem on a
// real loopback socket: initialising, RING, ATA and CONNECT, a call, and the hang-up with the
// escape sequence and DTR, as the wait screen and HangUp do it.
#include <gtest/gtest.h>

#include <functional>

#include "platform/modem/modem_line.h"
#include "serial/port_driver.h"
#include "support/bare_pc.h"
#include "support/real_deadline.h"
#include "support/socket_client.h"

namespace tw::serial {
namespace {

using platform::ModemLine;
using platform::ModemSettings;
using tw::testing::TestClient;

class TelnetModemTest : public ::testing::Test {
 protected:
  TelnetModemTest() : driver_(pc()) {
    ModemSettings settings;
    settings.port = 0;
    auto opened = ModemLine::open(settings, bench_.clock());
    auto line = std::move(std::get<std::unique_ptr<ModemLine>>(opened));
    line_ = line.get();
    pc().attach_line(1, std::move(line));
  }
  platform::Pc& pc() { return bench_.pc(); }

  // The wait screen's start: open the port, N-8-1 at 19200, DTR up.
  void open_port() {
    ASSERT_EQ(driver_.PortOpen(1, 1024, 128), 0);
    driver_.PortSetLine("N", 8, 1);
    driver_.PortSetSpeed(19200);
    driver_.PortSetDtr(1);
  }
  // Waits (in 10 ms steps of the PC's wait) until `done`, collecting what the modem sends,
  // within a limit of real time: the sockets' other ends do not follow the virtual clock.
  bool until(const std::function<bool()>& done) {
    for (const tw::testing::RealDeadline limit; !limit.passed();) {
      for (std::string c = driver_.PortReadChar(); !c.empty(); c = driver_.PortReadChar())
        from_modem_ += c;
      if (done()) return true;
      pc().wait(10);
    }
    return false;
  }
  bool modem_says(std::string_view text) {
    return until([&] { return from_modem_.find(text) != std::string::npos; });
  }
  bool client_gets(TestClient& client, std::string_view text) {
    return until([&] {
      client.read();
      return client.got().find(text) != std::string::npos;
    });
  }
  void wait_seconds(int seconds) {
    const int64_t end = bench_.clock().monotonic_ms() + seconds * 1000;
    while (bench_.clock().monotonic_ms() < end)
      pc().wait(static_cast<int>(end - bench_.clock().monotonic_ms()));
  }

  tw::testing::BarePc bench_;
  ModemLine* line_ = nullptr;
  PortDriver driver_;
  std::string from_modem_;
};

TEST_F(TelnetModemTest, TheBoardsDialogueFromInitialisingToHangingUp) {
  open_port();
  driver_.PortSend("AT\r");
  ASSERT_TRUE(modem_says("AT\r\r\nOK\r\n"));
  driver_.PortSend("ATE0V1S0=0S2=2\r");
  ASSERT_TRUE(modem_says("ATE0V1S0=0S2=2\r\r\nOK\r\n"));  // its echo, then OK
  from_modem_.clear();
  EXPECT_EQ(driver_.PortCarrier(), 0);

  TestClient caller(line_->port());
  ASSERT_TRUE(client_gets(caller, "RETURN"));
  caller.send("\xFF\xFC\x18\r");  // WONT TERMINAL-TYPE, then RETURN at the prompt
  ASSERT_TRUE(modem_says("\r\nRING\r\n"));
  driver_.PortFlushRx();
  driver_.PortSend("ATA\r");
  ASSERT_TRUE(modem_says("CONNECT 19200\r\n"));
  from_modem_.clear();
  EXPECT_EQ(driver_.PortCarrier(), -1);

  caller.send("hello\r\n");
  ASSERT_TRUE(modem_says("hello\r"));
  EXPECT_EQ(from_modem_, "hello\r");
  caller.got().clear();
  driver_.PortSendLine("Bye...");

  // HangUp with the escape option.
  wait_seconds(2);
  driver_.PortSend("\x02\x02\x02");
  wait_seconds(2);
  driver_.PortSend("ATH0\r");
  wait_seconds(1);
  driver_.PortSetDtr(0);
  ASSERT_TRUE(until([&] {
    caller.read();
    return caller.eof();
  }));
  EXPECT_EQ(caller.got(), "Bye...\r\n");
  EXPECT_TRUE(from_modem_.find("\r\nOK\r\n") != std::string::npos) << from_modem_;
  EXPECT_EQ(driver_.PortCarrier(), 0);
}

}  // namespace
}  // namespace tw::serial
