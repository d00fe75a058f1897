#include "platform/modem/at_command.h"

#include <gtest/gtest.h>

#include <random>

#include "modem/modem_fixture.h"

namespace tw::platform {
namespace {

using testing::ModemFixture;
using testing::verbose;

TEST(AtParser, SplitsChainedCommands) {
  using K = AtCommand::Kind;
  const AtLine line = parse_at_line("e0 V1s0=0S2?&C1+FCLASS=0");
  ASSERT_FALSE(line.error);
  const std::vector<AtCommand> expected = {
      {K::kBasic, 'E', 0, -1},       {K::kBasic, 'V', 1, -1},    {K::kSetRegister, 0, 0, 0},
      {K::kQueryRegister, 0, -1, 2}, {K::kExtended, 'C', 1, -1}, {K::kExtended, '+', -1, -1},
  };
  EXPECT_EQ(line.commands, expected);
  EXPECT_EQ(parse_at_line("DT555,1234E1").commands,
            (std::vector<AtCommand>{{K::kDial, 'D', -1, -1}}));  // D takes the rest of the line
  EXPECT_EQ(parse_at_line("S7=99999999").commands[0].value, 99999);
  EXPECT_TRUE(parse_at_line("E1$").error);
  EXPECT_TRUE(parse_at_line("&5").error);
}

TEST(AtCollector, FindsLinesErrorsAndRepeats) {
  using E = AtLineCollector::Event;
  AtLineCollector c;
  auto feed = [&c](std::string_view bytes) {
    std::vector<E> events;
    for (char b : bytes) {
      const E e = c.feed(static_cast<uint8_t>(b), '\r', '\b');
      if (e != E::kNone) events.push_back(e);
    }
    return events;
  };
  EXPECT_EQ(feed("ATE1\r"), std::vector<E>{E::kLine});
  EXPECT_EQ(c.line(), "E1");
  EXPECT_EQ(feed(std::string_view("\n\0 \r", 4)),
            std::vector<E>{});  // blanks between lines are nothing
  EXPECT_EQ(feed("hello\r"), std::vector<E>{E::kError});
  EXPECT_EQ(feed("A\r"), std::vector<E>{E::kError});
  EXPECT_EQ(feed("A/"), std::vector<E>{E::kRepeat});
  EXPECT_EQ(feed("ATX1\b\bV1\r"), std::vector<E>{E::kLine});
  EXPECT_EQ(c.line(), "V1");
  EXPECT_EQ(feed("AT\bT\r"), std::vector<E>{E::kLine});  // erasing the T and typing it again
  EXPECT_EQ(c.line(), "");
  // Too long: read to its end and refused, and the next line is fine.
  EXPECT_EQ(feed("AT" + std::string(AtLineCollector::kMaxLine + 1, 'X') + "\r"),
            std::vector<E>{E::kError});
  EXPECT_EQ(feed("AT" + std::string(AtLineCollector::kMaxLine, 'X') + "\r"),
            std::vector<E>{E::kLine});
}

TEST(ModemCommands, ResultCodesAndRegisters) {
  const std::string ok = verbose("OK");
  const std::string error = verbose("ERROR");
  struct Case {
    const char* input;
    std::string output;
  };
  const Case cases[] = {
      {"AT\r", ok},
      {"at\r", ok},
      {"ATX4M0L1&C1&D2\\N3\r", ok},  // commands that mean nothing here are accepted
      {"ATE2\r", error},
      {"AT$\r", error},
      {"HELLO\r", error},
      {"A\r", error},
      {"\r", ""},
      {"ATS2?\r", "\r\n043\r\n" + ok},
      {"ATS12?\r", "\r\n050\r\n" + ok},
      {"ATS0=2S0?\r", "\r\n002\r\n" + ok},
      {"ATS7=30=40?\r", "\r\n040\r\n" + ok},  // =v and ? act on the selected register
      {"ATS0=256\r", error},
      {"ATS256=1\r", error},
      {"ATA\r", verbose("NO CARRIER")},  // nobody is ringing
      {"ATO\r", verbose("NO CARRIER")},  // no call to return to
      {"ATDT5551234\r", verbose("BUSY")},
      {"ATH1\r", ok},
      {"ATV0\r", "0\r"},
      {"ATQ1\r", ""},
      // The result line ends are S3 and S4 as set, NUL included.
      {"ATS4=0\r", std::string("\r\0OK\r\0", 6)},
      {"ATS3=0\r", std::string("\0\nOK\0\n", 6)},
  };
  for (const Case& c : cases) {
    ModemFixture f;
    f.command("ATE0\r");
    EXPECT_EQ(f.command(c.input), c.output) << c.input;
  }
}

TEST(ModemCommands, EchoVerboseQuietAndReset) {
  ModemFixture f;
  EXPECT_EQ(f.command("AT\r"), "AT\r" + verbose("OK"));  // echo is on by default
  EXPECT_EQ(f.command("ATE0V0\r"), "ATE0V0\r0\r");
  EXPECT_EQ(f.command("HELLO\r"), "4\r");
  EXPECT_EQ(f.command("ATQ1\r"), "");
  EXPECT_EQ(f.command("HELLO\r"), "");
  EXPECT_EQ(f.command("ATS2=2Z\r"), verbose("OK"));  // ATZ: results back on, verbose, S2 43
  EXPECT_EQ(f.modem.s_register(2), 43);
  EXPECT_EQ(f.command("AT\r"), "AT\r" + verbose("OK"));
  EXPECT_EQ(f.command("ATE0S0?\r"), "ATE0S0?\r\r\n000\r\n" + verbose("OK"));
  EXPECT_EQ(f.command("A/"), "\r\n000\r\n" + verbose("OK"));  // the last line again
}

TEST(ModemCommands, GarbageNeitherGrowsNorWedgesTheModem) {
  ModemFixture f;
  // A megabyte with no line end, echo on and nobody reading: the echo is bounded, the line too.
  for (int i = 0; i < (1 << 20); ++i)
    f.modem.from_terminal('A');
  EXPECT_LE(f.modem.pending_for_terminal(), HayesModem::kMaxForTerminal);
  f.output();
  EXPECT_EQ(f.command("\rATE0\r"), "\r" + verbose("ERROR") + "ATE0\r" + verbose("OK"));

  // Random bytes, then the modem still answers.
  std::mt19937 random(7);
  for (int i = 0; i < 200'000; ++i) {
    f.modem.from_terminal(static_cast<uint8_t>(random()));
    if (i % 1000 == 0) f.output();
  }
  f.output();
  const std::string after = f.command(std::string("\r\0\0ATZ\rAT\r", 10));
  EXPECT_TRUE(after.ends_with("AT\r" + verbose("OK"))) << after;
}

}  // namespace
}  // namespace tw::platform
