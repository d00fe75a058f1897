/*
 * Checks a HayesModem from both ends: bytes and DTR from the board on one side, a recorded
 * telephone on the other. Time stands still until a test calls advance_ms, which moves the virtual
 * clock and then runs the modem's timers, so a deadline can be tested to the millisecond. The
 * fixture's command() and output() drain everything queued for the board, so each comparison sees
 * only what arrived since the last read. Fixtures start with DTR up, and separate scenarios use
 * fresh ones so that no registers or call state carry over.
 */
#include "platform/modem/hayes_modem.h"

#include <gtest/gtest.h>

#include <functional>

#include "modem/modem_fixture.h"

namespace tw::platform {
namespace {

using testing::ModemFixture;
using testing::verbose;
using Reason = ModemPhone::HangUpReason;

TEST(ModemRing, RingsEverySixSecondsUntilAnswered) {
  ModemFixture f;
  // Echo goes off first, or the command's own characters would come back in the output and break
  // the exact comparisons. The OK is drained and dropped by command().
  f.command("ATE0\r");
  ASSERT_TRUE(f.modem.incoming_call());
  EXPECT_FALSE(f.modem.incoming_call());  // one caller rings at a time
  // The first ring is due at once: the timers run without the clock having moved.
  f.modem.run_timers();
  EXPECT_EQ(f.output(), verbose("RING"));
  EXPECT_EQ(f.modem.s_register(1), 1);
  EXPECT_TRUE(f.modem.ring_indicator());
  f.advance_ms(HayesModem::kRingIndicatorMs);
  EXPECT_FALSE(f.modem.ring_indicator());
  // Stops one millisecond short of a full period since the first ring, so the next step pins the
  // second ring to the exact moment.
  f.advance_ms(HayesModem::kRingPeriodMs - HayesModem::kRingIndicatorMs - 1);
  EXPECT_EQ(f.output(), "");
  f.advance_ms(1);
  EXPECT_EQ(f.output(), verbose("RING"));
  EXPECT_EQ(f.modem.s_register(1), 2);
  EXPECT_FALSE(f.modem.carrier());

  EXPECT_EQ(f.command("ATA\r"), verbose("CONNECT 19200"));
  EXPECT_EQ(f.phone.answers, 1);
  EXPECT_TRUE(f.modem.carrier());
  EXPECT_TRUE(f.modem.online());
  f.advance_ms(60'000);
  EXPECT_EQ(f.output(), "");  // no more rings once answered
}

TEST(ModemRing, AutoAnswerAndNoAnswer) {
  ModemFixture f;
  f.command("ATE0S0=2\r");
  (void)f.modem.incoming_call();
  f.modem.run_timers();
  EXPECT_EQ(f.output(), verbose("RING"));
  // The second ring reaches S0=2, so the modem answers by itself: CONNECT follows RING in the same
  // run of the timers, with no ATA sent.
  f.advance_ms(HayesModem::kRingPeriodMs);
  EXPECT_EQ(f.output(), verbose("RING") + verbose("CONNECT 19200"));
  EXPECT_EQ(f.phone.answers, 1);

  ModemFixture g;
  g.command("ATE0\r");
  (void)g.modem.incoming_call();
  // The bound is inclusive, so one period more than kMaxUnansweredRings passes. The modem then
  // gives the caller up exactly once and is free again.
  for (int i = 0; i <= HayesModem::kMaxUnansweredRings; ++i)
    g.advance_ms(HayesModem::kRingPeriodMs);
  EXPECT_EQ(g.phone.hang_ups, std::vector<Reason>{Reason::kNoAnswer});
  EXPECT_TRUE(g.modem.accepting_calls());
}

// The limit is the largest signed 16-bit number: 32767 is still reported as it is, while 33600 and
// 115200 both become 28800.
TEST(ModemConnect, SpeedsAboveWhatTheBoardHoldsAreReportedAs28800) {
  const std::pair<int32_t, std::string> cases[] = {
      {300, "CONNECT 300"},     {2400, "CONNECT 2400"},   {19200, "CONNECT 19200"},
      {32767, "CONNECT 32767"}, {33600, "CONNECT 28800"}, {115200, "CONNECT 28800"},
  };
  for (const auto& [speed, message] : cases) {
    ModemFixture f(speed);
    f.command("ATE0\r");
    (void)f.modem.incoming_call();
    f.modem.run_timers();
    // Drops the RING, so that the answer to ATA is compared alone.
    f.output();
    EXPECT_EQ(f.command("ATA\r"), verbose(message)) << speed;
  }
  // With V0 the results are numbers followed by a bare carriage return, without the line ends that
  // verbose() puts around words: 2 for RING, 16 for CONNECT 19200.
  ModemFixture numeric;
  numeric.command("ATE0V0\r");
  (void)numeric.modem.incoming_call();
  numeric.modem.run_timers();
  EXPECT_EQ(numeric.output(), "2\r");
  EXPECT_EQ(numeric.command("ATA\r"), "16\r");
}

TEST(ModemOnline, BytesPassBothWays) {
  ModemFixture f;
  f.connect();
  f.output();
  // Online, the letters AT are data like any others and start no command.
  f.command("hello AT\r");
  EXPECT_EQ(f.phone.to_caller, "hello AT\r");
  f.modem.from_caller("typed");
  EXPECT_EQ(f.output(), "typed");
}

TEST(ModemEscape, GuardTimeThreePlusesGuardTime) {
  ModemFixture f;
  f.connect();
  f.output();
  f.advance_ms(1000);
  f.command("+++");
  // The closing silence is counted from the last plus: at 999 ms the modem is still online, at
  // 1000 ms it escapes.
  f.advance_ms(999);
  EXPECT_TRUE(f.modem.online());
  f.advance_ms(1);
  EXPECT_EQ(f.output(), verbose("OK"));
  EXPECT_FALSE(f.modem.online());
  EXPECT_TRUE(f.modem.carrier());  // the call is kept
  EXPECT_EQ(f.phone.to_caller, "");
  f.modem.from_caller("lost");  // in command mode the caller's bytes go nowhere
  // The exact match also shows that "lost" was not kept for delivery after the return to the call.
  EXPECT_EQ(f.command("ATO\r"), verbose("CONNECT 19200"));
  f.command("x");
  EXPECT_EQ(f.phone.to_caller, "x");
  EXPECT_TRUE(f.phone.hang_ups.empty());
}

TEST(ModemEscape, PlusesThatAreNotAnEscapeReachTheCaller) {
  struct Case {
    const char* name;
    std::function<void(ModemFixture&)> steps;
    std::string to_caller;
  };
  const Case cases[] = {
      {"no silence before", [](ModemFixture& f) { f.command("a+++"); }, "a+++"},
      {"a byte after",
       [](ModemFixture& f) {
         f.advance_ms(1000);
         f.command("+++");
         f.advance_ms(500);
         f.command("b");
       },
       "+++b"},
      {"four pluses",
       [](ModemFixture& f) {
         f.advance_ms(1000);
         f.command("++++");
       },
       "++++"},
      {"too slow between",
       [](ModemFixture& f) {
         f.advance_ms(1000);
         f.command("+");
         // A gap of 1100 ms is longer than the default guard time of one second, so the later two
         // pluses do not complete the first.
         f.advance_ms(1100);
         f.command("++");
       },
       "+++"},
  };
  for (const Case& c : cases) {
    ModemFixture f;
    f.connect();
    c.steps(f);
    // Long enough for pluses still held back to be released, and for an escape taken by mistake to
    // show up as the modem being offline.
    f.advance_ms(5000);
    EXPECT_TRUE(f.modem.online()) << c.name;
    EXPECT_EQ(f.phone.to_caller, c.to_caller) << c.name;
  }
}

TEST(ModemEscape, TheBoardsHangUpWithCode2AndItsOwnGuardTime) {
  // The board's escape hang-up: 2 s pause, three code-2 characters, 2 s, ATH0, 1 s, DTR off.
  ModemFixture f;
  // S2 sets the escape character's code, and S12 counts fiftieths of a second: 25 × 20 ms = 500
  // ms.
  f.command("ATS2=2S12=25\r");  // half a second of guard time
  f.connect();
  f.output();
  f.advance_ms(2000);
  f.command("\x02\x02\x02");
  f.advance_ms(2000);
  EXPECT_EQ(f.output(), verbose("OK"));
  EXPECT_EQ(f.command("ATH0\r"), verbose("OK"));
  EXPECT_EQ(f.phone.hang_ups, std::vector<Reason>{Reason::kHangUp});
  EXPECT_FALSE(f.modem.carrier());
  f.advance_ms(1000);
  f.modem.set_dtr(false);
  EXPECT_EQ(f.output(), "");  // no call left to lose
  EXPECT_EQ(f.phone.hang_ups.size(), 1u);
  EXPECT_EQ(f.phone.to_caller, "");
}

// Both endings give the board NO CARRIER, but only the DTR drop makes the modem ask the phone to
// hang up.
TEST(ModemHangUp, DtrDropAndTheCallerLeaving) {
  ModemFixture f;
  f.connect();
  f.output();
  f.modem.set_dtr(false);
  EXPECT_EQ(f.output(), verbose("NO CARRIER"));
  EXPECT_EQ(f.phone.hang_ups, std::vector<Reason>{Reason::kHangUp});
  EXPECT_FALSE(f.modem.carrier());

  ModemFixture g;
  g.connect();
  g.output();
  g.modem.caller_left();
  EXPECT_EQ(g.output(), verbose("NO CARRIER"));
  EXPECT_FALSE(g.modem.carrier());
  EXPECT_TRUE(g.phone.hang_ups.empty());  // the telephone side already knows
  EXPECT_TRUE(g.modem.accepting_calls());
}

// What the caller typed and the board has not yet read dies with the call: read later, at the
// wait screen, it would pass for the modem's own messages (a caller who pastes CONNECT and hangs
// up would start a call with nobody on the line).
TEST(ModemHangUp, TheCallersUnreadBytesGoWithTheCall) {
  struct Case {
    const char* name;
    std::function<std::string(ModemFixture&)> end_call;  // what the board reads meanwhile
    std::string board_hears;
  };
  const Case cases[] = {
      {"the caller leaves",
       [](ModemFixture& f) {
         f.modem.caller_left();
         return f.output();
       },
       verbose("NO CARRIER")},
      {"DTR dropped",
       [](ModemFixture& f) {
         f.modem.set_dtr(false);
         return f.output();
       },
       verbose("NO CARRIER")},
      {"escape, then ATH0",
       [](ModemFixture& f) {
         f.advance_ms(1000);
         // The pluses go in directly because command() would read the output as well, taking the
         // caller's waiting bytes before the hang-up could discard them.
         f.modem.from_terminal('+');
         f.modem.from_terminal('+');
         f.modem.from_terminal('+');
         f.advance_ms(1000);
         // This one read returns both replies, the escape's OK and then ATH0's, with none of the
         // pasted text before or between them.
         return f.command("ATH0\r");
       },
       verbose("OK") + verbose("OK")},
  };
  for (const Case& c : cases) {
    ModemFixture f;
    f.connect();
    f.output();
    f.modem.from_caller("CONNECT\rRING\r");
    EXPECT_EQ(c.end_call(f), c.board_hears) << c.name;
    EXPECT_EQ(f.modem.pending_for_terminal(), 0u) << c.name;
  }
}

TEST(ModemBusy, WhoCanRing) {
  struct Case {
    const char* name;
    std::function<void(ModemFixture&)> steps;
    bool accepting;
  };
  const Case cases[] = {
      {"idle", [](ModemFixture&) {}, true},
      {"DTR low", [](ModemFixture& f) { f.modem.set_dtr(false); }, false},
      {"off hook", [](ModemFixture& f) { f.command("ATH1\r"); }, false},
      {"off hook, then DTR dropped and raised",
       [](ModemFixture& f) {
         f.command("ATH1\r");
         // Dropping DTR also puts the modem back on hook, so raising it again is enough to accept
         // calls without an ATH0.
         f.modem.set_dtr(false);
         f.modem.set_dtr(true);
       },
       true},
      {"ringing", [](ModemFixture& f) { (void)f.modem.incoming_call(); }, false},
      {"in a call", [](ModemFixture& f) { f.connect(); }, false},
      {"escaped from a call",
       [](ModemFixture& f) {
         f.connect();
         // The escape leaves the call up, so the line stays busy even though the modem takes
         // commands.
         f.advance_ms(1000);
         f.command("+++");
         f.advance_ms(1000);
       },
       false},
      {"after ATH0", [](ModemFixture& f) { f.command("ATH1\rATH0\r"); }, true},
  };
  for (const Case& c : cases) {
    ModemFixture f;
    c.steps(f);
    EXPECT_EQ(f.modem.accepting_calls(), c.accepting) << c.name;
  }
  // Going off hook or dropping DTR turns a ringing caller away.
  for (const bool by_dtr : {false, true}) {
    // The timers never run here, so the caller is turned away even before the first RING, with
    // kBusy because the call was never answered.
    ModemFixture f;
    (void)f.modem.incoming_call();
    if (by_dtr) {
      f.modem.set_dtr(false);
    } else {
      f.command("ATH1\r");
    }
    EXPECT_EQ(f.phone.hang_ups, std::vector<Reason>{Reason::kBusy}) << by_dtr;
  }
}

}  // namespace
}  // namespace tw::platform
