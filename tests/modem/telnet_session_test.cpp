/*
 * Drives a telnet session directly, without a socket: receive() takes the client's bytes, send()
 * the board's, and a recording sink collects what comes out on each side. The session negotiates
 * options, learns the window size and terminal type, and chooses UTF-8 or code page 437 from that
 * type or from the setting. Its parser state lasts between receive() calls, so a command or a line
 * end may be split across reads. Where a test skips start(), the network side holds no opening
 * offers, only answers and sent text.
 */
#include "platform/modem/telnet_session.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "modem/cp437_available.h"

namespace tw::platform {
namespace {

constexpr char kIac = '\xFF';

// Builds a string from numeric byte values. Zeros are kept, whereas a plain literal turned into a
// string would end at its first zero.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values)
    out.push_back(static_cast<char>(v));
  return out;
}

// Appends each callback's bytes, so the checks don't depend on how the session divides its output.
// take_network() also empties the buffer, so the next check sees only what was sent since.
class Recorder final : public TelnetSession::Sink {
 public:
  void to_network(std::string_view b) override { network.append(b); }
  void to_board(std::string_view b) override { board.append(b); }
  std::string take_network() { return std::exchange(network, {}); }
  std::string network;
  std::string board;
};

// The sink is declared first because members are built in that order and the session's constructor
// is handed the sink.
struct Session {
  explicit Session(CharsetMode mode = CharsetMode::kAuto) : session(sink, mode) {}
  Recorder sink;
  TelnetSession session;
};

TEST(TelnetSession, OpeningNegotiationAndTerminalType) {
  Session s;
  s.session.start();
  // WILL ECHO, WILL SGA, WILL BINARY, DO BINARY, DO TTYPE, DO NAWS.
  EXPECT_EQ(s.sink.take_network(), bytes({255, 251, 1, 255, 251, 3, 255, 251, 0, 255, 253, 0, 255,
                                          253, 24, 255, 253, 31}));
  // The client agrees; only its WILL TTYPE needs an answer: SB TTYPE SEND.
  s.session.receive(bytes({255, 253, 1, 255, 253, 3, 255, 251, 0, 255, 253, 0, 255, 251, 24}));
  EXPECT_EQ(s.sink.take_network(), bytes({255, 250, 24, 1, 255, 240}));
  // Agreeing to send a type is not yet the type, so the charset question stays open until the name
  // arrives.
  EXPECT_FALSE(s.session.terminal_type_settled());
  // Each window side is two bytes, high byte first: 0, 132 is 132 columns and 0, 50 is 50 rows.
  s.session.receive(bytes({255, 251, 31, 255, 250, 31, 0, 132, 0, 50, 255, 240}));
  EXPECT_EQ(s.session.columns(), 132);
  EXPECT_EQ(s.session.rows(), 50);
  s.session.receive(bytes({255, 250, 24, 0}) + "XTERM-256COLOR" + bytes({255, 240}) + "hi");
  EXPECT_TRUE(s.session.terminal_type_settled());
  EXPECT_EQ(s.session.terminal_type(), "XTERM-256COLOR");
  EXPECT_TRUE(s.session.utf8());
  EXPECT_EQ(s.sink.board, "hi");
  EXPECT_EQ(s.sink.take_network(), "");

  // A refusal settles the question as well, leaving the automatic charset at code page 437.
  Session refused;
  refused.session.start();
  refused.session.receive(bytes({255, 252, 24}));  // WONT TTYPE
  EXPECT_TRUE(refused.session.terminal_type_settled());
  EXPECT_FALSE(refused.session.utf8());
}

TEST(TelnetSession, UnknownOptionsAreRefusedOnceAndNothingLoops) {
  Session s;
  s.session.receive(bytes({255, 253, 99, 255, 251, 99, 255, 251, 1}));
  // WONT 99, DONT 99, and DONT ECHO: the client must not echo.
  EXPECT_EQ(s.sink.take_network(), bytes({255, 252, 99, 255, 254, 99, 255, 254, 1}));

  // Two sessions talking to each other settle after a few exchanges.
  Session a;
  Session b;
  a.session.start();
  b.session.start();
  int rounds = 0;
  // Each buffer is taken before its bytes are delivered, so replies collect in an empty one. The
  // cap of 50 turns an endless exchange into a failed check instead of a hang.
  while ((!a.sink.network.empty() || !b.sink.network.empty()) && rounds < 50) {
    b.session.receive(a.sink.take_network());
    a.session.receive(b.sink.take_network());
    ++rounds;
  }
  EXPECT_LT(rounds, 5);
  EXPECT_TRUE(a.session.terminal_type_settled());
}

TEST(TelnetSession, IacIsDoubledOutAndUndoubledIn) {
  Session s;
  // The literal is split because \xFFb would be read as one hex escape.
  s.session.send(
      std::string("a\xFF"
                  "b",
                  3));
  EXPECT_EQ(s.sink.take_network(), std::string("a\xFF\xFF"
                                               "b",
                                               4));
  s.session.receive(std::string("x\xFF\xFFy", 4));
  EXPECT_EQ(s.sink.board, "x\xFFy");
}

TEST(TelnetSession, LineEndsReachTheBoardAsOneCr) {
  struct Case {
    std::vector<std::string> chunks;
    std::string board;
  };
  // In "\r\r\n" the first CR stands alone and the second absorbs the LF, giving two. A NUL is
  // swallowed only after a CR; between x and y it is data. Explicit lengths keep the NULs in the
  // test strings.
  const Case cases[] = {
      {{std::string("a\r\0b", 4)}, "a\rb"},
      {{"a\r\nb"}, "a\rb"},
      {{"a\rb"}, "a\rb"},
      {{"\r\r\n"}, "\r\r"},
      {{"\r", "\n", "c"}, "\rc"},  // split across reads
      {{std::string("\r", 1), std::string("\0", 1)}, "\r"},
      {{"\n"}, "\n"},  // a lone LF is the caller's own
      {{std::string("x\0y", 3)}, std::string("x\0y", 3)},
  };
  for (const Case& c : cases) {
    Session s;
    for (const std::string& chunk : c.chunks)
      s.session.receive(chunk);
    EXPECT_EQ(s.sink.board, c.board) << ::testing::PrintToString(c.chunks);
  }
  // Transparent mode leaves the LF and NUL after a CR in place, so all four bytes arrive.
  Session transparent;
  transparent.session.set_transparent(true);
  transparent.session.receive(std::string("\r\n\r\0", 4));
  EXPECT_EQ(transparent.sink.board, std::string("\r\n\r\0", 4));
}

TEST(TelnetSession, LongSubnegotiationsAreDroppedWholeUpToTheirEnd) {
  const std::string se = bytes({255, 240});
  struct Case {
    const char* what;
    std::vector<std::string> chunks;
  };
  // The third case also cuts the closing IAC SE between two reads. In the last, the doubled IAC is
  // data and must not end the subnegotiation early; taking its leading z's as a window size would
  // give nonzero columns.
  const Case cases[] = {
      {"NAWS padded past any length", {bytes({255, 250, 31}) + std::string(520, '\0') + "OY" + se}},
      {"a 10 KB terminal type", {bytes({255, 250, 24, 0}) + std::string(10 * 1024, 'x') + se}},
      {"a megabyte, in pieces",
       {bytes({255, 250, 24, 0}), std::string(1 << 20, 'y'), std::string(1, kIac), "\xF0"}},
      {"doubled IACs inside",
       {bytes({255, 250, 31}) + std::string(600, 'z') + bytes({255, 255}) + "OY" + se}},
  };
  for (const Case& c : cases) {
    Session s;
    for (const std::string& chunk : c.chunks)
      s.session.receive(chunk);
    // This text reaches the board only if the parser recognised the end of the subnegotiation.
    s.session.receive("hello");
    EXPECT_EQ(s.sink.board, "hello") << c.what;
    EXPECT_EQ(s.session.columns(), 0) << c.what;  // an overlong NAWS sets no size
    EXPECT_LE(s.session.terminal_type().size(), TelnetSession::kMaxTerminalType) << c.what;
  }
}

TEST(TelnetSession, MalformedInputNeitherCrashesNorStalls) {
  // Subnegotiations for options nobody agreed to (here the compression start) are ignored.
  Session c;
  c.session.receive(bytes({255, 250, 86, 255, 240}) + "after");
  EXPECT_EQ(c.sink.board, "after");

  // IAC and a stray command inside a subnegotiation ends it; odd commands outside are dropped.
  Session m;
  // 255, 241 abandons the unfinished type, so "vt" is discarded and "ok" is ordinary typing. The
  // later 255, 240 has nothing left to end and is dropped, as is 255, 244.
  m.session.receive(bytes({255, 250, 24, 0, 'v', 't', 255, 241, 'o', 'k', 255, 240, 255, 244}));
  EXPECT_EQ(m.sink.board, "ok");
  EXPECT_FALSE(m.session.terminal_type_settled());

  // Random bytes, then a byte and IAC SE, which leave any subnegotiation, then typing.
  std::mt19937 random(11);
  Session r;
  r.session.start();
  std::string noise;
  // At least a quarter of the bytes are IAC on average, so the parser keeps entering its command
  // states.
  for (int i = 0; i < 200'000; ++i)
    noise.push_back(static_cast<char>(random() % 4 == 0 ? kIac : random()));
  // Pieces of 997 bytes let commands fall across read boundaries; the last piece is shorter.
  for (size_t i = 0; i < noise.size(); i += 997)
    r.session.receive(std::string_view(noise).substr(i, 997));
  // If the noise ends in a lone IAC, the next 255 would pair with it as a doubled data byte and
  // 240 would no longer end anything. The z completes such a pending command first.
  r.session.receive(bytes({'z', 255, 240}));
  r.sink.board.clear();
  r.session.receive("typed");
  EXPECT_EQ(r.sink.board, "typed");
  EXPECT_LE(r.session.terminal_type().size(), TelnetSession::kMaxTerminalType);
}

TEST(TelnetSession, Utf8TerminalsGetGlyphsBothWays) {
  if (!testing::cp437_available()) GTEST_SKIP() << "code page 437 tables not built yet";
  Session s;
  s.session.receive(bytes({255, 250, 24, 0}) + "xterm" + bytes({255, 240}));
  ASSERT_TRUE(s.session.utf8());
  // Box drawing, a smiling face, and the control bytes a terminal acts on left alone.
  s.session.send("\xC4\xB3\x01\x1B[1m\r\n\a\b\x0C\xFF");
  EXPECT_EQ(s.sink.take_network(), "\u2500\u2502\u263A\x1B[1m\r\n\a\b\x0C\u00A0");
  // Typed UTF-8 back to code page 437; characters it cannot show are dropped.
  s.session.receive("caf\u00E9 \u20AC\u2591!");
  EXPECT_EQ(s.sink.board, "caf\x82 \xB0!");
  s.sink.board.clear();
  // C3 needs a continuation byte; the parenthesis is not one, so C3 is lost but the parenthesis
  // survives. E2 82 still lacks its third byte.
  s.session.receive("\xC3(\xE2\x82");  // broken sequences give nothing
  EXPECT_EQ(s.sink.board, "(");
}

TEST(TelnetSession, CharsetFollowsTheTerminalTypeOrTheSetting) {
  struct Case {
    CharsetMode mode;
    const char* type;  // nullptr: never announced
    bool utf8;
  };
  // A fixed setting outranks the announced type, as with syncterm under kUtf8. Under kAuto, an
  // unannounced type means code page 437.
  const Case cases[] = {
      {CharsetMode::kAuto, "xterm-256color", true}, {CharsetMode::kAuto, "PuTTY", true},
      {CharsetMode::kAuto, "syncterm", false},      {CharsetMode::kAuto, "ANSI-BBS", false},
      {CharsetMode::kAuto, nullptr, false},         {CharsetMode::kUtf8, "syncterm", true},
      {CharsetMode::kCp437, "xterm", false},        {CharsetMode::kUtf8, nullptr, true},
  };
  for (const Case& c : cases) {
    Session s(c.mode);
    if (c.type) s.session.receive(bytes({255, 250, 24, 0}) + c.type + bytes({255, 240}));
    EXPECT_EQ(s.session.utf8(), c.utf8) << (c.type ? c.type : "(none)");
  }
  // With code page 437 the board's bytes go out unconverted, even 01, which a UTF-8 terminal would
  // get as a smiling face.
  Session bbs;
  bbs.session.receive(bytes({255, 250, 24, 0}) + "syncterm" + bytes({255, 240}));
  bbs.session.send("\xC4\xB3\x01");
  EXPECT_EQ(bbs.sink.network, "\xC4\xB3\x01");
}

}  // namespace
}  // namespace tw::platform
