// Calls through the real telnet line: the whole board program on the simulated PC (virtual
// clock), the serial driver and the UART, the virtual modem listening on a loopback port, and
// callers that are plain sockets, polled without sleeping. What a rough line does to a call:
// other callers trying to get in, a caller sending garbage, a caller who hangs up at a prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "platform/modem/modem_line.h"
#include "support/board_fixture.h"
#include "support/real_deadline.h"
#include "support/socket_client.h"

namespace tw::testing {
namespace {

using platform::ModemLine;
using platform::ProgramEnd;

constexpr std::string_view kRefuseTerminalType = "\xFF\xFC\x18";  // IAC WONT TERMINAL-TYPE
// IAC WILL TERMINAL-TYPE, IAC SB TERMINAL-TYPE IS "XTERM" IAC SE: a terminal shown UTF-8.
constexpr std::string_view kAnnounceXterm{"\xFF\xFB\x18\xFF\xFA\x18\x00XTERM\xFF\xF0", 14};
constexpr std::string_view kAnsiQuestion = "Can you see ANSI graphics? [y/N]: ";
constexpr std::string_view kNamePrompt = "Enter name/#: ";

// A caller's socket and how far the test has read what it received.
struct Caller {
  explicit Caller(int port) : client(port) {}
  [[nodiscard]] std::string unread() { return client.got().substr(seen); }
  void skip_received() {
    client.read();
    seen = client.got().size();
  }
  TestClient client;
  size_t seen = 0;
};

// A board with its sysop account whose COM2 is the telnet line (COM1 keeps the bench's scripted
// line, unused), and the program running in a dialogue.
class TelnetBoard {
 public:
  TelnetBoard() {
    store::UserRecord sysop = make_user("THE SYSOP", "SECRET", 99);
    sysop.ansi = 0;
    b.add_user(sysop);
    store::UserRecord caller = make_user("JOE CALLER", "WALLABY", 20);
    caller.ansi = 0;
    b.add_user(caller);
    b.edit_config([](store::BoardConfig& c) { c.com_port = 2; });
    platform::ModemSettings settings;
    settings.port = 0;
    auto opened = ModemLine::open(settings, b.test_pc().clock());
    auto owned = std::move(std::get<std::unique_ptr<ModemLine>>(opened));
    line = owned.get();
    b.pc().attach_line(2, std::move(owned));
    d = std::make_unique<Dialogue>(b.test_pc(), b.program());
  }

  // The program runs while a little virtual time passes; the sockets are polled at its waits.
  void pump() { d->advance(0.02); }
  // The clock jumps by a burst's worth of the line rate, then the program runs until it waits:
  // the UART takes received bytes in bursts of at most 64 at the port rate.
  void burst() {
    b.test_pc().clock().advance_ms(20);
    d->settle();
  }

  // Pumps until the caller has received `text` after what the test has read.
  bool caller_gets(Caller& c, std::string_view text) {
    for (const RealDeadline limit; !limit.passed();) {
      c.client.read();
      const size_t at = c.client.got().find(text, c.seen);
      if (at != std::string::npos) {
        c.seen = at + text.size();
        return true;
      }
      if (d->finished()) break;
      pump();
    }
    ADD_FAILURE() << "the caller never received \"" << text << "\"; unread: " << c.unread();
    return false;
  }
  // Sends bytes as fast as the socket takes them, in bursts, until the caller receives `echo`.
  bool feed_until(Caller& c, std::string_view bytes, std::string_view echo) {
    size_t sent = 0;
    for (const RealDeadline limit; !limit.passed();) {
      if (sent < bytes.size()) sent += c.client.send(bytes.substr(sent));
      burst();
      c.client.read();
      const size_t at = c.client.got().find(echo, c.seen);
      if (sent == bytes.size() && at != std::string::npos) {
        c.seen = at + echo.size();
        return true;
      }
      most_held = std::max(most_held, line->modem().pending_for_terminal());
      if (d->finished()) break;
    }
    ADD_FAILURE() << "sent " << sent << " of " << bytes.size() << " bytes; \"" << echo
                  << "\" never came back";
    return false;
  }

  // The board at its wait screen, then a caller through the arrival gate (with what the client
  // says of its terminal), answered.
  std::unique_ptr<Caller> ring(std::string_view terminal = kRefuseTerminalType) {
    EXPECT_TRUE(d->expect("Modem - COM2"));
    d->advance(2);
    auto c = std::make_unique<Caller>(line->port());
    if (caller_gets(*c, "RETURN")) c->client.send(std::string(terminal) + "\r");
    return c;
  }
  // ... and through the ANSI question to the name prompt.
  std::unique_ptr<Caller> call_in(std::string_view terminal = kRefuseTerminalType) {
    auto c = ring(terminal);
    if (caller_gets(*c, kAnsiQuestion)) {
      c->client.send("N");
      caller_gets(*c, kNamePrompt);
    }
    return c;
  }

  [[nodiscard]] std::string call_log() {
    const std::string path = b.config().data_directory + "CALLLOG.@SC";
    return b.test_pc().file_exists(path) ? b.test_pc().read_file(path) : std::string();
  }

  TestBoard b;
  ModemLine* line = nullptr;
  std::unique_ptr<Dialogue> d;
  size_t most_held = 0;  // the most bytes the modem held for the board during feed_until
};

TEST(TelnetCall, CallersWhoArriveDuringACallHearBusyAndNeverReachIt) {
  TelnetBoard t;
  auto caller = t.call_in();
  ASSERT_FALSE(::testing::Test::HasFailure());
  const size_t descriptors = open_descriptors();
  const std::string busy = "The line is busy. Please call again later.\r\n";

  // 200 arrivals in batches of 10; each types a name and a password at once. Some hang up
  // before the board has taken them, some once it has answered without reading it, some read
  // until the board lets them go, and some hold on without reading (the board lets them go when
  // its time for closing is up).
  enum class Kind { kAtOnce, kUnread, kReads, kHoldsOn };
  std::vector<std::unique_ptr<TestClient>> holding;
  for (int batch = 0; batch < 20; ++batch) {
    std::vector<std::pair<Kind, std::unique_ptr<TestClient>>> others;
    for (int i = 0; i < 10; ++i) {
      const auto kind = static_cast<Kind>(i % 4);
      auto other = std::make_unique<TestClient>(t.line->port());
      ASSERT_TRUE(other->connected());
      other->send("THE SYSOP\rSECRET\r");
      if (kind == Kind::kAtOnce) other->close();
      others.emplace_back(kind, std::move(other));
    }
    t.pump();
    for (const RealDeadline limit; !limit.passed();) {
      bool all_gone = true;
      for (auto& [kind, other] : others) {
        if (kind != Kind::kReads) continue;
        other->read();
        all_gone = all_gone && other->eof();
      }
      if (all_gone) break;
      t.pump();
    }
    for (auto& [kind, other] : others) {
      if (kind == Kind::kUnread) other->close();
      if (kind == Kind::kReads) {
        EXPECT_TRUE(other->eof()) << "batch " << batch;
        EXPECT_EQ(other->got(), busy) << "batch " << batch;
      }
      if (kind == Kind::kHoldsOn) holding.push_back(std::move(other));
    }
  }
  // Sockets being closed are kept a few seconds at most.
  t.d->advance(ModemLine::kDepartureMs / 1000.0 + 1);
  for (auto& other : holding) {
    other->read();
    EXPECT_TRUE(other->eof());
    EXPECT_EQ(other->got(), busy);
  }
  holding.clear();
  EXPECT_EQ(t.line->departures(), 0u);
  EXPECT_EQ(t.line->visitors(), 0u);
  EXPECT_EQ(open_descriptors(), descriptors);

  // The call saw none of it: nothing was echoed, and it goes on.
  caller->client.read();
  EXPECT_EQ(caller->unread(), "");
  caller->client.send("1\r");
  ASSERT_TRUE(t.caller_gets(*caller, "1 (The Sysop)\r\n"));
  ASSERT_TRUE(t.caller_gets(*caller, "    Password: "));
  caller->client.send("SECRET\r");
  EXPECT_TRUE(t.caller_gets(*caller, "Valid password entered!"));
}

// What a broken or hostile client may send at the name prompt (without carriage returns, which
// would only enter names): after each, CTRL-X empties the name and the board echoes what follows.
TEST(TelnetCall, GarbageNeitherCrashesNorStallsTheBoardAndTheTimeOutStillEndsTheCall) {
  std::mt19937 random(1992);
  std::string noise;
  while (noise.size() < 8192) {
    const auto c = static_cast<char>(random() & 0xFF);
    if (c != '\r') noise.push_back(c);
  }
  const std::string iac = "\xFF";
  const std::string se = iac + "\xF0";
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"random bytes", noise},
      {"NUL bytes", std::string(4096, '\0')},
      {"commands cut short or unknown",
       iac + "\xFB" + se + iac + "\x01" + iac + "\xFA" + se + iac + "\xFA\x1F" + "ab" + se + iac +
           "\xFA\x18" + iac + "\x01xyz" + iac + "\xFD" + iac + iac + "\xFA" + iac + "\xFE"},
      {"a terminal type far too long",
       iac + "\xFA\x18" + std::string(1, '\0') + std::string(3000, 'T') + se},
      {"window sizes of the wrong length",
       iac + "\xFA\x1F\x01" + se + iac + "\xFA\x1F" + std::string(9, '\x50') + se},
      {"a subnegotiation that never closes", iac + "\xFA\x18" + std::string(20000, 'S')},
      {"an IAC on its own at the end", iac},
  };

  // Bytes pass unchanged to a terminal that named no type; a UTF-8 terminal's are decoded.
  for (const std::string_view terminal : {kRefuseTerminalType, kAnnounceXterm}) {
    SCOPED_TRACE(terminal == kAnnounceXterm ? "UTF-8" : "code page 437");
    TelnetBoard t;
    auto caller = t.call_in(terminal);
    ASSERT_FALSE(::testing::Test::HasFailure());
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      caller->skip_received();
      // A byte and IAC SE first, so that whatever the garbage left open (a subnegotiation
      // runs to its IAC SE, however long) is over before CTRL-X and the probe.
      ASSERT_TRUE(t.feed_until(*caller, c.bytes + " " + se + "\x18probe", "probe"));
      EXPECT_FALSE(t.d->finished());
    }

    // Then the caller goes quiet: the bell at 90 seconds, the end after 180.
    caller->skip_received();
    t.d->advance(89);
    ASSERT_TRUE(t.caller_gets(*caller, "\a"));
    t.d->advance(89);
    ASSERT_TRUE(t.caller_gets(*caller, "I guess you are not around...."));
    ASSERT_TRUE(t.d->run_to_end());
    EXPECT_EQ(t.b.last_end()->kind, ProgramEnd::Kind::kRestart);
    caller->client.read();
    EXPECT_TRUE(caller->client.eof()) << "hung up";
  }
}

// More than every buffer between the caller and the name prompt holds (the modem's share, the
// driver's receive ring, the name field), without a line end: the board takes it at the line's
// pace, the modem never holds more than its share, and the prompt still answers.
TEST(TelnetCall, ALongPasteWithoutALineEndIsTakenAtTheLinesPace) {
  TelnetBoard t;
  auto caller = t.call_in();
  ASSERT_FALSE(::testing::Test::HasFailure());
  caller->skip_received();
  // 64 bytes a burst: 64 KB takes some 1030 of them.
  ASSERT_TRUE(t.feed_until(*caller, std::string(64 * 1024, 'm') + "\x18probe", "probe"));
  EXPECT_LE(t.most_held, ModemLine::kReadBelow);
  EXPECT_FALSE(t.d->finished());
}

// The caller sends a lot and hangs up before the board has read much of it: the call ends at
// once, not once the board has read it all at the line's pace.
TEST(TelnetCall, AHangUpEndsTheCallAtOnceWhateverTheCallerSentBeforeIt) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a megabyte pasted", std::string(1 << 20, 'm')},
      {"64 KB", std::string(64 * 1024, 'k')},
      {"a subnegotiation of 200 KB that never ends", "\xFF\xFA\x18" + std::string(200'000, 'S')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TelnetBoard t;
    auto caller = t.ring();
    ASSERT_TRUE(t.caller_gets(*caller, kAnsiQuestion));
    size_t sent = 0;
    for (const RealDeadline limit; !limit.passed() && sent < c.bytes.size();) {
      sent += caller->client.send(std::string_view(c.bytes).substr(sent));
      t.pump();
    }
    ASSERT_EQ(sent, c.bytes.size());
    caller->client.shut_send();
    t.d->changed();
    ASSERT_TRUE(t.d->run_to_end(5));
    EXPECT_EQ(t.b.last_end()->kind, ProgramEnd::Kind::kRestart);
    EXPECT_EQ(t.line->call(), nullptr);
    EXPECT_EQ(t.call_log(), "");
  }
}

// The caller hangs up at a prompt: the board sees the carrier go at its next read and ends the
// call the normal way: quietly while nobody is logged on, as pre-logon activity after a wrong
// password (the password itself never logged), and with "Drop carrier!" in the caller log
// (end-of-call code 2) once somebody is.
TEST(TelnetCall, AHangUpAtAPromptEndsTheCallThroughTheNormalPath) {
  struct Step {
    std::string_view wait_for;
    std::string_view type;  // empty: the caller hangs up there
  };
  enum class Logged { kNothing, kPreLogon, kTheCall };
  const struct {
    const char* where;
    std::vector<Step> steps;
    Logged logged;
  } cases[] = {
      {"at the ANSI question", {{kAnsiQuestion, ""}}, Logged::kNothing},
      {"at the name prompt", {{kAnsiQuestion, "N"}, {kNamePrompt, ""}}, Logged::kNothing},
      {"at the password prompt",
       {{kAnsiQuestion, "N"}, {kNamePrompt, "2\r"}, {"    Password: ", ""}},
       Logged::kNothing},
      {"after a wrong password",
       {{kAnsiQuestion, "N"},
        {kNamePrompt, "2\r"},
        {"    Password: ", "GUESS\r"},
        {"Sorry, that was an invalid password..!", ""}},
       Logged::kPreLogon},
      {"at the main menu",
       {{kAnsiQuestion, "N"},
        {kNamePrompt, "2\r"},
        {"    Password: ", "WALLABY\r"},
        {"Press [return] to continue .. ", "\r"},
        {"<Main menu><?/Hlp>: ", ""}},
       Logged::kTheCall},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    TelnetBoard t;
    const store::UserRecord before = t.b.user(2);
    auto caller = t.ring();
    for (const Step& step : c.steps) {
      ASSERT_TRUE(t.caller_gets(*caller, step.wait_for));
      caller->client.send(step.type);
    }
    caller->client.close();
    t.d->changed();
    // No key comes and no time-out is needed: the next read finds the carrier gone.
    ASSERT_TRUE(t.d->run_to_end(60));
    EXPECT_EQ(t.b.last_end()->kind, ProgramEnd::Kind::kRestart);
    const std::string log = t.call_log();
    const store::UserRecord after = t.b.user(2);
    switch (c.logged) {
      case Logged::kNothing:
        EXPECT_EQ(log, "");
        break;
      case Logged::kPreLogon:
        EXPECT_NE(log.find("_[ Pre-logon activity ]_"), std::string::npos) << log;
        EXPECT_EQ(log.find("GUESS"), std::string::npos) << log;
        break;
      case Logged::kTheCall:
        EXPECT_NE(log.find("Drop carrier!"), std::string::npos) << log;
        EXPECT_EQ(log.find("Inactivity"), std::string::npos) << log;
        EXPECT_EQ(after.hack_count, 0);
        break;
    }
    EXPECT_EQ(after.calls, before.calls + (c.logged == Logged::kTheCall ? 1 : 0));
  }
}

}  // namespace
}  // namespace tw::testing
