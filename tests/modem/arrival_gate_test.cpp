// The arrival gate on the real line, with callers from many loopback addresses: connections
// that never type, and programs that connect again as soon as they are let go, must never keep
// a person who presses ESC twice from ringing the board.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modem/line_fixture.h"

namespace tw::platform::testing {
namespace {

const std::string kGoodbye = "\r\nNo key was pressed. Goodbye.\r\n";
constexpr const char* kPerson = "127.0.0.200";

std::string address(int n) {
  return "127.0.0." + std::to_string(10 + n);
}

// Connections that never type, each from the address given for it, connecting again whenever
// the line lets them go. A few connect at a time, between the line's waits: the listener's
// queue is short and the test is also the line's only thread.
struct Bots {
  Bots(int line_port, std::vector<std::string> from)
      : port(line_port), addresses(std::move(from)), bots(addresses.size()) {}
  void reconnect() {
    int connects = 0;
    for (size_t i = 0; i < bots.size() && connects < 4; ++i) {
      if (bots[i]) {
        bots[i]->read();
        if (!bots[i]->eof()) continue;
        ++reconnects;
      }
      bots[i] = std::make_unique<TestClient>(port, AF_INET, addresses[i].c_str());
      ++connects;
    }
  }
  int port;
  std::vector<std::string> addresses;
  std::vector<std::unique_ptr<TestClient>> bots;
  int reconnects = 0;
};

TEST_F(LineTest, SilentConnectionsThatComeBackNeverKeepAPersonOut) {
  const struct {
    const char* what;
    int bots;
    int addresses;
  } cases[] = {
      {"eight from one address", 8, 1},
      {"eight over three addresses", 8, 3},
      {"more than the gate holds, over many addresses",
       static_cast<int>(ModemLine::kMaxVisitors) + 8, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    std::vector<std::string> from;
    for (int i = 0; i < c.bots; ++i)
      from.push_back(address(i % c.addresses));
    Bots bots(line->port(), from);
    for (int i = 0; i < 50; ++i) {
      bots.reconnect();
      loop.wait(0);
    }

    // Seventy seconds, a person every ten: each presses ESC twice, hears the board ring, and
    // hangs up; the gate lets the silent ones go at its time and they come straight back.
    int rang = 0;
    for (int person = 0; person < 7; ++person) {
      TestClient p(line->port(), AF_INET, kPerson);
      ASSERT_TRUE(pump_until([&] {
        bots.reconnect();
        p.read();
        return p.got().find(kPrompt) != std::string::npos || p.eof();
      }));
      p.send(kWontTtype + "\x1b\x1b");
      if (board_gets("RING")) ++rang;
      board.clear();
      p.close();
      ASSERT_TRUE(pump_until([&] {
        bots.reconnect();
        return line->modem().accepting_calls();
      }));
      EXPECT_LE(line->visitors(), ModemLine::kMaxVisitors);
      clock.advance_ms(10'000);
    }
    EXPECT_EQ(rang, 7);
    EXPECT_GT(bots.reconnects, 0);  // they were let go at the gate's time and came back
    TearDown();
    line.reset();
  }
}

TEST_F(LineTest, AFullGateLetsGoWhoeverHasWaitedLongestWithoutAKey) {
  open();
  auto arrive = [&](const std::string& from) {
    auto client = std::make_unique<TestClient>(line->port(), AF_INET, from.c_str());
    EXPECT_TRUE(client_gets(*client, kPrompt));
    clock.advance_ms(100);
    return client;
  };
  // One address holds at most its share: its next arrival takes the place of its own quietest,
  // not anybody else's.
  std::vector<std::unique_ptr<TestClient>> first;
  for (size_t i = 0; i < ModemLine::kMaxVisitorsPerAddress; ++i)
    first.push_back(arrive(address(0)));
  auto other = arrive(address(1));
  first[0]->send("x");  // a key, but not the gate's: the second has now waited longest
  pump();
  auto more = arrive(address(0));
  ASSERT_TRUE(client_closed(*first[1]));
  EXPECT_TRUE(first[1]->got().ends_with(kGoodbye));
  pump();
  for (auto* kept : {first[0].get(), first[2].get(), other.get(), more.get()}) {
    kept->read();
    EXPECT_FALSE(kept->eof());
  }
  EXPECT_EQ(line->visitors(), ModemLine::kMaxVisitorsPerAddress + 1);

  // The gate full, every address at its share: a newcomer takes the place of the one silent
  // longest of all (first[2]; first[0] arrived before it but has typed since).
  std::vector<std::unique_ptr<TestClient>> fill;
  for (int a = 2; line->visitors() < ModemLine::kMaxVisitors; ++a) {
    for (size_t i = 0; i < ModemLine::kMaxVisitorsPerAddress; ++i)
      fill.push_back(arrive(address(a)));
  }
  ASSERT_EQ(line->visitors(), ModemLine::kMaxVisitors);
  TestClient person(line->port(), AF_INET, kPerson);
  ASSERT_TRUE(client_gets(person, kPrompt));
  ASSERT_TRUE(client_closed(*first[2]));
  EXPECT_TRUE(first[2]->got().ends_with(kGoodbye));
  EXPECT_EQ(line->visitors(), ModemLine::kMaxVisitors);
  person.send(kWontTtype + "\x1b\x1b");
  EXPECT_TRUE(board_gets("RING"));
}

}  // namespace
}  // namespace tw::platform::testing
