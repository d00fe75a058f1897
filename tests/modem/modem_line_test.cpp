#include "platform/modem/modem_line.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "modem/line_fixture.h"
#include "support/host_line.h"

namespace tw::platform::testing {
namespace {

const std::string kNegotiation =
    bytes({255, 251, 1, 255, 251, 3, 255, 251, 0, 255, 253, 0, 255, 253, 24, 255, 253, 31});

TEST_F(LineTest, ACallFromArrivalToTheCallerLeaving) {
  open();
  TestClient client(line->port());
  ASSERT_TRUE(client_gets(client, kPrompt));
  EXPECT_EQ(client.got(), kNegotiation + kPrompt);
  EXPECT_EQ(line->describe(), "idle on telnet 127.0.0.1:" + std::to_string(line->port()));

  client.send(kWontTtype + "\r");
  ASSERT_TRUE(board_gets("\r\nRING\r\n"));
  EXPECT_EQ(line->modem().s_register(1), 1);
  advance_ms(HayesModem::kRingPeriodMs);
  board_reads();
  EXPECT_EQ(board, "\r\nRING\r\n\r\nRING\r\n");
  EXPECT_EQ(line->modem().s_register(1), 2);
  EXPECT_FALSE(line->carrier());
  board.clear();

  board_sends("ATA\r");
  ASSERT_TRUE(board_gets("\r\nCONNECT 19200\r\n"));
  EXPECT_TRUE(line->carrier());
  EXPECT_TRUE(line->describe().starts_with("call from 127.0.0.1 on "));
  board.clear();

  // Bytes both ways, IAC escaped on the wire.
  client.send(std::string("hello\xFF\xFF\r\n", 9));
  ASSERT_TRUE(board_gets("\r"));
  EXPECT_EQ(board, "hello\xFF\r");
  board_sends("hi\xFF");
  ASSERT_TRUE(client_gets(client, "hi"));
  EXPECT_TRUE(client_gets(client, "hi\xFF\xFF"));

  client.close();
  ASSERT_TRUE(board_gets("\r\nNO CARRIER\r\n"));
  EXPECT_FALSE(line->carrier());
  EXPECT_TRUE(line->describe().starts_with("idle on "));
  const std::string p = std::to_string(line->port());
  EXPECT_EQ(statuses, (std::vector<std::string>{"ringing for 127.0.0.1 on telnet 127.0.0.1:" + p,
                                                "call from 127.0.0.1 on telnet 127.0.0.1:" + p,
                                                "idle on telnet 127.0.0.1:" + p}));
  EXPECT_GT(changes, 0);
}

// The sysop on a local call with the phone on the hook lets the line ring: the caller hears
// each ring go by instead of silence until the modem gives up.
TEST_F(LineTest, ARingingCallerHearsEachRingThatGoesUnanswered) {
  open();
  TestClient client(line->port());
  ASSERT_TRUE(client_gets(client, kPrompt));
  client.send(kWontTtype + "\r");
  ASSERT_TRUE(board_gets("\r\nRING\r\n"));
  advance_ms(HayesModem::kRingIndicatorMs - 1);
  client.read();
  EXPECT_EQ(client.got().find("RINGING"), std::string::npos);  // the board may still answer
  advance_ms(1);
  ASSERT_TRUE(client_gets(client, kPrompt + "RINGING\r\n"));
  advance_ms(HayesModem::kRingPeriodMs - HayesModem::kRingIndicatorMs);  // the second ring
  advance_ms(HayesModem::kRingIndicatorMs);
  ASSERT_TRUE(client_gets(client, "RINGING\r\nRINGING\r\n"));

  // Answered, the caller hears the board and no more rings.
  board_sends("ATA\r");
  ASSERT_TRUE(board_gets("CONNECT"));
  board_sends("welcome");
  ASSERT_TRUE(client_gets(client, "welcome"));
  advance_ms(HayesModem::kRingPeriodMs);
  client.read();
  EXPECT_EQ(client.got().rfind("RINGING"), client.got().find("RINGING\r\nRINGING") + 9);
}

TEST_F(LineTest, CallersWhoFindTheLineInUseHearTheBusyTextAndAreLetGo) {
  struct Case {
    const char* name;
    std::function<void(LineTest&, std::unique_ptr<TestClient>&)> make_busy;
  };
  const Case cases[] = {
      {"a call in progress", [](LineTest& t, auto& first) { first = t.answered_caller(); }},
      {"another caller ringing",
       [](LineTest& t, auto& first) {
         first = std::make_unique<TestClient>(t.line->port());
         first->send(kWontTtype + "\r");
         ASSERT_TRUE(t.board_gets("RING"));
       }},
      {"off hook",
       [](LineTest& t, auto&) {
         t.board_sends("ATH1\r");
         ASSERT_TRUE(t.board_gets("OK"));
       }},
      {"DTR low", [](LineTest& t, auto&) { t.line->set_modem_control(false, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open();
    std::unique_ptr<TestClient> first;
    c.make_busy(*this, first);
    const bool had_carrier = line->carrier();
    board.clear();

    TestClient late(line->port());
    late.send("let me in\r");
    ASSERT_TRUE(client_closed(late));
    EXPECT_EQ(late.got(), kBusy);
    pump();
    board_reads();
    EXPECT_EQ(board, "");  // the call in progress never sees their bytes
    EXPECT_EQ(line->carrier(), had_carrier);
    if (first) {
      EXPECT_FALSE(first->eof());
    }
    TearDown();
    line.reset();
  }
}

TEST_F(LineTest, HangingUpClosesTheConnectionAfterTheBoardsLastBytes) {
  struct Case {
    const char* name;
    std::function<void(LineTest&)> hang_up;
    const char* board_hears;
  };
  const Case cases[] = {
      {"DTR dropped", [](LineTest& t) { t.line->set_modem_control(false, true); },
       "\r\nNO CARRIER\r\n"},
      {"escape, then ATH0",
       [](LineTest& t) {
         t.advance_ms(1000);
         t.board_sends("+++");
         t.advance_ms(1000);
         ASSERT_TRUE(t.board_gets("OK"));
         t.board.clear();
         EXPECT_TRUE(t.line->carrier());
         t.board_sends("ATH0\r");
       },
       "\r\nOK\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open();
    auto client = answered_caller();
    board_sends("Bye...\r\n");
    c.hang_up(*this);
    ASSERT_TRUE(client_closed(*client));
    EXPECT_EQ(client->got(), "Bye...\r\n");
    ASSERT_TRUE(board_gets(c.board_hears));
    EXPECT_FALSE(line->carrier());
    client->close();
    EXPECT_TRUE(pump_until([&] { return line->departures() == 0; }));
    TearDown();
    line.reset();
  }
}

// A caller who sends a lot and hangs up while the board has read little of it: the carrier drops
// as soon as the connection closes, and the board hears nothing of what it had not read.
TEST_F(LineTest, ACallerHangingUpDropsTheCarrierAtOnceWithWhatTheBoardHasNotRead) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a megabyte pasted", std::string(1 << 20, 'm')},
      {"64 KB", std::string(64 * 1024, 'k')},
      {"a subnegotiation of 200 KB that never ends",
       bytes({255, 250, 24}) + std::string(200'000, 'S')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    auto client = answered_caller();
    size_t sent = 0;
    ASSERT_TRUE(pump_until([&] {
      sent += client->send(std::string_view(c.bytes).substr(sent));
      return sent == c.bytes.size();
    }));
    pump();
    EXPECT_LE(line->modem().pending_for_terminal(), ModemLine::kReadBelow);
    client->close();
    // No time passes and the board reads nothing meanwhile.
    ASSERT_TRUE(pump_until([&] { return !line->carrier(); }));
    EXPECT_EQ(line->held_for_board(), 0u);
    board_reads();
    EXPECT_EQ(board, "\r\nNO CARRIER\r\n");
    TearDown();
    line.reset();
  }
}

TEST_F(LineTest, TheLineKeepsTheCallWhileTheBoardRestarts) {
  open();
  auto client = answered_caller();
  // A new run of the board opens the port again: line format, speed and DTR are set anew.
  line->set_line(19200, 0x03);
  line->set_modem_control(true, true);
  line->set_modem_control(true, true);
  pump();
  EXPECT_TRUE(line->carrier());
  board_sends("welcome back");
  EXPECT_TRUE(client_gets(*client, "welcome back"));
  EXPECT_FALSE(client->eof());
}

TEST_F(LineTest, TheArrivalGateWaitsForAKeystroke) {
  open();
  TestClient silent(line->port());
  ASSERT_TRUE(client_gets(silent, kPrompt));
  // A second caller arrives while the first sits at the prompt, types ESC twice and rings: a
  // program that never types does not hold the line.
  TestClient human(line->port());
  ASSERT_TRUE(client_gets(human, kPrompt));
  human.send(kWontTtype + "\x1b\x1b");
  ASSERT_TRUE(board_gets("RING"));
  EXPECT_TRUE(line->describe().starts_with("ringing for 127.0.0.1 on "));

  advance_ms(ModemSettings{}.esc_gate_seconds * 1000);
  ASSERT_TRUE(client_closed(silent));
  EXPECT_TRUE(silent.got().ends_with("\r\nNo key was pressed. Goodbye.\r\n"));
  EXPECT_FALSE(human.eof());  // the ringing caller stays
}

TEST_F(LineTest, ACallerSilentAtTheGateLetsTheLineSleepUntilTheGatesTime) {
  open();
  TestClient silent(line->port());  // neither negotiates nor types
  ASSERT_TRUE(client_gets(silent, kPrompt));
  const int64_t arrived = clock.monotonic_ms();
  const int64_t gate_ms = int64_t{ModemSettings{}.esc_gate_seconds} * 1000;
  // Also once the wait for its terminal type is over: nothing is due before the gate's time.
  for (const int64_t after : {ModemLine::kTerminalTypeWaitMs + 1, gate_ms / 2}) {
    clock.advance_ms(arrived + after - clock.monotonic_ms());
    pump();
    loop.prepare();
    EXPECT_EQ(loop.ms_to_deadline(), gate_ms - after) << after << " ms after arriving";
  }
}

TEST_F(LineTest, WithoutTheGateTheModemRingsOnceTheTerminalTypeIsKnown) {
  ModemSettings settings;
  settings.esc_gate = false;
  open(settings);
  TestClient quiet(line->port());
  ASSERT_TRUE(client_gets(quiet, kNegotiation));
  pump();
  board_reads();
  EXPECT_EQ(board, "");
  advance_ms(ModemLine::kTerminalTypeWaitMs);
  ASSERT_TRUE(board_gets("RING"));
  quiet.close();
  ASSERT_TRUE(pump_until([&] { return line->modem().accepting_calls(); }));

  TestClient named(line->port());
  named.send(bytes({255, 251, 24}));
  ASSERT_TRUE(client_gets(named, bytes({255, 250, 24, 1, 255, 240})));
  named.send(bytes({255, 250, 24, 0}) + "xterm-256color" + bytes({255, 240}));
  board.clear();
  ASSERT_TRUE(board_gets("RING"));  // at once, no waiting
  board_sends("ATA\r");
  ASSERT_TRUE(board_gets("CONNECT"));
  ASSERT_NE(line->call(), nullptr);
  EXPECT_TRUE(line->call()->utf8());
}

TEST_F(LineTest, AnAddressThatCallsTooOftenIsTurnedAwayForAWhile) {
  ModemSettings settings;
  settings.limit_loopback = true;
  open(settings);
  const std::string kTooMany = "Too many calls from your address. Please try again later.\r\n";
  for (int i = 0; i < 3; ++i) {
    TestClient c(line->port());
    ASSERT_TRUE(client_gets(c, kPrompt)) << i;
    c.close();
    advance_ms(1000);
  }
  for (int i = 0; i < 2; ++i) {
    TestClient c(line->port());
    ASSERT_TRUE(client_closed(c)) << i;
    EXPECT_EQ(c.got(), kTooMany);
  }
  advance_ms(int64_t{settings.limit_block_seconds} * 1000);
  TestClient again(line->port());
  EXPECT_TRUE(client_gets(again, kPrompt));
}

TEST_F(LineTest, NoDescriptorLeaksFromCallersOpenedAndDropped) {
  ModemSettings settings;
  settings.limit = false;
  open(settings);
  auto call = answered_caller();
  const size_t before = open_descriptors();
  for (int batch = 0; batch < 20; ++batch) {
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < 10; ++i) {
      clients.push_back(std::make_unique<TestClient>(line->port()));
      ASSERT_TRUE(clients.back()->connected());
      if (i % 2) clients.back()->send("garbage\r\n");
    }
    pump();
    clients.clear();
    ASSERT_TRUE(pump_until([&] { return line->departures() == 0 && line->visitors() == 0; }));
  }
  EXPECT_EQ(open_descriptors(), before);
  EXPECT_TRUE(line->carrier());
  board_reads();
  EXPECT_EQ(board, "");
  board_sends("still here");
  EXPECT_TRUE(client_gets(*call, "still here"));
}

TEST_F(LineTest, FlowControlBothWays) {
  open();
  auto client = answered_caller();
  // The board writes faster than the line drains: the UART is told to wait, then to go on.
  const std::string block(ModemLine::kTransmitHighWater, 'o');
  board_sends(block);
  EXPECT_FALSE(line->can_transmit());
  const int changes_before = changes;
  ASSERT_TRUE(pump_until([&] { return line->can_transmit(); }));
  pump();
  EXPECT_GT(changes, changes_before);
  ASSERT_TRUE(client_gets(*client, block));

  // A caller sending a megabyte to a board that reads slowly: the line holds what the board has
  // no room for yet; nothing is lost and the modem's queue stays small.
  std::string sent;
  for (int i = 0; i < (1 << 20); ++i)
    sent.push_back(static_cast<char>('a' + i % 26));
  size_t offset = 0;
  std::string received;
  size_t most_waiting = 0;
  for (const tw::testing::RealDeadline limit; !limit.passed() && received.size() < sent.size();) {
    if (offset < sent.size()) offset += client->send(std::string_view(sent).substr(offset));
    loop.wait(0);
    most_waiting = std::max(most_waiting, line->modem().pending_for_terminal());
    for (int n = 0; n < 3000; ++n) {
      const auto b = line->receive();
      if (!b) break;
      received.push_back(static_cast<char>(*b));
    }
  }
  EXPECT_TRUE(received == sent) << received.size();
  EXPECT_LE(most_waiting, ModemLine::kReadBelow);

  // More than the line holds while the board reads nothing: the beginning arrives unchanged, the
  // rest is lost, as a modem's buffer overruns.
  sent = std::string(ModemLine::kCallerBuffer, 'h') + std::string(64 * 1024, 'l');
  offset = 0;
  ASSERT_TRUE(pump_until([&] {
    offset += client->send(std::string_view(sent).substr(offset));
    return offset == sent.size();
  }));
  ASSERT_TRUE(pump_until([&] { return line->held_for_board() == ModemLine::kCallerBuffer; }));
  pump();  // the rest is read, and lost
  EXPECT_EQ(line->held_for_board(), ModemLine::kCallerBuffer);
  board.clear();
  ASSERT_TRUE(pump_until([&] {
    board_reads();
    return line->held_for_board() == 0 && !line->has_received();
  }));
  EXPECT_TRUE(board == sent.substr(0, ModemLine::kCallerBuffer + ModemLine::kReadBelow))
      << board.size();
}

TEST_F(LineTest, TheCallLentToAChildPassesBytesUnchangedAndComesBack) {
  open();
  auto client = std::make_unique<TestClient>(line->port());
  ASSERT_TRUE(client_gets(*client, kPrompt));
  client->send(bytes({255, 250, 24, 0}) + "xterm" + bytes({255, 240}) + "\r");
  ASSERT_TRUE(board_gets("RING"));
  board_sends("ATA\r");
  ASSERT_TRUE(board_gets("CONNECT"));
  board.clear();
  client->got().clear();

  // cat on the lent line sends back what it gets: no line-end folding, no UTF-8 either way,
  // telnet's IAC doubled on the wire and undone on the way in.
  const int fd = line->lend();
  ASSERT_GE(fd, 0);
  const int pid = tw::testing::spawn_on(fd, {"cat"});
  line->child_started(pid);
  const std::string raw("\r\n\r\0\xC4\xFF\xFF", 7);
  client->send(raw);
  ASSERT_TRUE(client_gets(*client, raw));
  EXPECT_EQ(client->got(), raw);
  board_reads();
  EXPECT_EQ(board, "");  // the board sees none of it
  ::kill(pid, SIGTERM);
  tw::testing::child_end(pid, true);
  line->take_back();
  EXPECT_FALSE(line->lending());

  client->send("back\r\n");
  ASSERT_TRUE(board_gets("back\r"));

  hang_up_during_a_child(*client);
  EXPECT_EQ(line->lend(), -1);  // no call, nothing to lend
}

// Two callers arrive together; the first is answered and the line lent to a child for them.
// That caller leaves just as the other passes the gate, and the modem answers the newcomer by
// itself (S0=1) in the same round: the child still running for the old call is hung up, and the
// new caller hears none of it.
TEST_F(LineTest, ANewCallNeverHearsTheChildOfTheCallBeforeIt) {
  open();
  board_sends("ATS0=1\r");
  ASSERT_TRUE(board_gets("OK"));
  TestClient old_caller(line->port());
  TestClient next(line->port());
  ASSERT_TRUE(client_gets(old_caller, kPrompt));
  ASSERT_TRUE(client_gets(next, kPrompt));
  next.send(kWontTtype);
  old_caller.send(kWontTtype + "\r");
  ASSERT_TRUE(board_gets("CONNECT"));

  const int pid = tw::testing::spawn_on(line->lend(), {"yes", "old call"});
  line->child_started(pid);
  ASSERT_TRUE(client_gets(old_caller, "old call"));
  next.got().clear();
  next.send("\r");
  old_caller.close();
  ASSERT_TRUE(pump_until([&] { return line->carrier(); })) << "the newcomer is answered";
  const bool hung_up = pump_until([&] { return tw::testing::child_end(pid, false) != -1; });
  if (!hung_up) {
    ::kill(pid, SIGKILL);
    tw::testing::child_end(pid, true);
  }
  EXPECT_TRUE(hung_up);
  pump();
  next.read();
  EXPECT_EQ(next.got().find("old call"), std::string::npos);
  line->take_back();
}

TEST(TelnetListener, AddressesAndFailures) {
  VirtualClock clock;
  ModemSettings settings;
  settings.port = 0;
  settings.host = "::1";
  auto v6 = ModemLine::open(settings, clock);
  if (auto* line = std::get_if<std::unique_ptr<ModemLine>>(&v6)) {
    EXPECT_EQ((*line)->describe(),
              "idle (DTR low) on telnet [::1]:" + std::to_string((*line)->port()));
    TestClient client((*line)->port(), AF_INET6);
    EXPECT_TRUE(client.connected());
  }

  settings.host = "";  // every address, both families
  auto any = ModemLine::open(settings, clock);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ModemLine>>(any));
  auto& line = std::get<std::unique_ptr<ModemLine>>(any);
  EXPECT_TRUE(line->describe().starts_with("idle (DTR low) on telnet *:"));
  TestClient client(line->port());
  EXPECT_TRUE(client.connected());

  // A port already taken gives a message naming it.
  settings.host = "127.0.0.1";
  settings.port = line->port();
  auto taken = ModemLine::open(settings, clock);
  ASSERT_TRUE(std::holds_alternative<std::string>(taken));
  EXPECT_EQ(
      std::get<std::string>(taken),
      "cannot listen on 127.0.0.1:" + std::to_string(settings.port) + ": Address already in use");
}

}  // namespace
}  // namespace tw::platform::testing
