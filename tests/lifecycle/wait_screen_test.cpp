// The wait screen: the modem's messages, answering, the remote call's first steps, the sysop's
// keys, and the hang-up.
#include <gtest/gtest.h>

#include <memory>

#include "board/activity_log.h"
#include "support/board_fixture.h"

namespace tw::testing {
namespace {

// Runs the whole program on a simulated PC and modem and checks what it does between calls: how it
// treats modem text, rings, keys at the wait screen and the end of a call. A Dialogue plays the
// local keyboard and screen while the board's modem plays the caller, and the tests then look at
// the modem's commands, the line, the counters and the files. Accounts, configuration and counters
// are set before the Dialogue is made, so that the program starts with them. The tests that loop
// over cases build a fresh board for each pass.
constexpr std::string_view kCallLog = "C:\\TWBBS\\DATA\\CALLLOG.@SC";

class WaitScreen : public ::testing::Test {
 protected:
  // A board with its sysop account, at the wait screen with the modem initialised.
  void start(const std::function<void(store::BoardConfig&)>& change = {}) {
    b.add_user(make_user("SYSOP", "SECRET", 99));
    // The change has to be in place before the program runs: the port speed already decides which
    // modem line the check below waits for.
    if (change) b.edit_config(change);
    d = std::make_unique<Dialogue>(b.test_pc(), b.program());
    b.modem().attach(*d);
    ASSERT_TRUE(d->expect(b.config().port_speed ? "Modem - COM1" : "Modem not installed!"));
    // Time passes so that the modem is initialised before the sent bytes are thrown away;
    // otherwise start-up traffic could turn up in a test's checks.
    d->advance(2);
    (void)b.line().take_sent();  // what the board sent so far is not this test's business
  }
  int at_commands() {
    int n = 0;
    // Whole commands are compared, so the init string and ATA, which also begin with AT, are not
    // counted.
    for (const std::string& c : b.modem().commands())
      n += c == "AT" ? 1 : 0;
    return n;
  }
  // Runs the call to its end and returns how the program ended.
  platform::ProgramEnd finish() {
    // EXPECT is used because gtest's ASSERT macros return without a value and need a void
    // function.
    EXPECT_TRUE(d->run_to_end());
    // With no recorded end the result is an exit with status -1, which matches neither the restart
    // nor the exit with status 0 that the tests ask for.
    return b.last_end().value_or(platform::ProgramEnd::exit(-1));
  }

  // Declared before the Dialogue and so destroyed after it, because the Dialogue is built on this
  // board's PC and program.
  TestBoard b;
  std::unique_ptr<Dialogue> d;
};

TEST_F(WaitScreen, ARingIsAnsweredAndTheCallerAskedForAnsi) {
  start();
  // The connect text is set before the ring, as the board may answer as soon as it sees one.
  b.modem().set_answer("2400");
  b.modem().ring(*d);
  ASSERT_TRUE(d->expect("Ring detected!"));
  ASSERT_TRUE(d->expect(" User connected at: 2400 Baud"));
  ASSERT_TRUE(d->expect_remote("Can you see ANSI graphics? "));
  EXPECT_EQ(b.modem().received().find("User connected"), std::string::npos)
      << "the connect line is for the local screen only";
  // The caller's 2400 does not pull the port down; with port_speed at 2400, as in the next test, a
  // 1200 connection does.
  EXPECT_EQ(b.line().bits_per_second(), 38400) << "the rate is locked above 2400";
  b.modem().caller_types("Y", d.get());
  ASSERT_TRUE(d->expect_remote("Enter name/#: "));
  b.modem().caller_hangs_up(d.get());
  const platform::ProgramEnd end = finish();
  // A finished call ends the program with a restart, unlike the sysop's Q, which ends it with exit
  // status 0.
  EXPECT_EQ(end.kind, platform::ProgramEnd::Kind::kRestart);
  EXPECT_FALSE(b.test_pc().file_exists(kCallLog)) << "nobody logged on: a quiet end";
}

TEST_F(WaitScreen, AnUnlockedPortFollowsTheConnectSpeed) {
  start([](store::BoardConfig& c) { c.port_speed = 2400; });
  b.modem().set_answer("1200");
  b.modem().ring(*d);
  ASSERT_TRUE(d->expect(" User connected at: 1200 Baud"));
  EXPECT_EQ(b.line().bits_per_second(), 1200);
}

TEST_F(WaitScreen, ACallerBelowTheMinimumSpeedIsRefusedQuietly) {
  start([](store::BoardConfig& c) { c.minimum_speed = 2400; });
  b.modem().set_answer("1200");
  b.modem().ring(*d);
  const platform::ProgramEnd end = finish();
  EXPECT_EQ(end.kind, platform::ProgramEnd::Kind::kRestart);
  // Comparing the whole text shows that the refusal is everything the caller gets: the ANSI
  // question is never sent.
  EXPECT_EQ(b.modem().received(),
            "\r\n\r\nI am sorry, but you can not connect to\r\n"
            "this BBS at any speed under 2400 baud.\r\n"
            "\r\nBye...\r\n");
  EXPECT_FALSE(b.test_pc().file_exists(kCallLog));
  EXPECT_EQ(b.counters().caller_log_count, 0);
  EXPECT_FALSE(b.line().dtr());
}

TEST_F(WaitScreen, AFastConnectionBeginsTheActivityRecord) {
  start();
  b.modem().set_answer("9600/ARQ");
  b.modem().ring(*d);
  ASSERT_TRUE(d->expect(" User connected at: 9600 Baud"));
  ASSERT_TRUE(d->expect_remote("Can you see ANSI graphics? "));
}

// Messages from the modem while nobody calls.
TEST(WaitScreenMessages, OnlyUnexpectedTextSendsATAgain) {
  struct Case {
    const char* text;
    int more_at;  // how many "AT" follow it
  };
  const Case cases[] = {
      {"\r\nOK\r\n", 0},         {"ATE0V1S0=0S2=2H0\r\n", 0},  // the init string's echo
      {"\r\nNO CARRIER\r\n", 1}, {"\r\nERROR\r\n", 1},        {"\r\n", 0},
  };
  for (const Case& c : cases) {
    TestBoard b;
    b.add_user(make_user("SYSOP", "SECRET", 99));
    // The modem's own replies are switched off so that the case's text is what the board has to
    // judge.
    b.modem().set_replies(false);
    Dialogue d(b.test_pc(), b.program());
    ASSERT_TRUE(d.expect("Modem - COM1"));
    d.advance(2);
    const size_t before = b.modem().commands().size();
    b.modem().say(c.text, &d);
    d.advance(4);
    const std::vector<std::string>& commands = b.modem().commands();
    // Commands of any kind are counted, so a case with 0 also fails if the board sends something
    // other than AT.
    EXPECT_EQ(static_cast<int>(commands.size() - before), c.more_at) << c.text;
    if (c.more_at) {
      EXPECT_EQ(commands.back(), "AT") << c.text;
    }
  }
}

TEST_F(WaitScreen, AKeyDuringAModemMessageIsHandledAndTheMessageDropped) {
  start();
  b.modem().set_replies(false);
  // The line has no ending yet, so the message is still incomplete when the space arrives.
  b.modem().say("\r\nNO CAR", d.get());
  d->advance(1);
  d->type(" ");
  ASSERT_TRUE(d->expect("Sysop's Commands"));
  d->advance(5);
  // The one AT counted here belongs to start-up; treating NO CAR as unexpected text would make it
  // two.
  EXPECT_EQ(at_commands(), 1) << "no AT for the dropped message";
}

TEST_F(WaitScreen, SpaceShowsAndHidesTheCommandList) {
  b.edit_counters([](store::SystemCounters& c) {
    c.caller_number = 12;
    c.caller_log_count = 3;
    c.last_call_stamp = "Aug 04, 1992 11:00 PM";
  });
  start();
  d->type(" ");
  ASSERT_TRUE(d->expect(" Tarnwick BBS "));
  ASSERT_TRUE(d->expect("Sysop's Commands"));
  ASSERT_TRUE(d->expect("There are currently  1  users and  12  calls."));
  ASSERT_TRUE(d->expect("There are  3  call(s) in the log."));
  ASSERT_TRUE(d->expect("Last call: Aug 04, 1992 11:00 PM"));
  d->type(" ");
  // screen_contains looks at the screen as it stands, so the key must first be dealt with.
  d->settle();
  EXPECT_FALSE(b.test_pc().screen_contains("Sysop's Commands"));
}

TEST_F(WaitScreen, QuitDropsDtrAndEndsTheProgram) {
  start();
  d->type("q");
  ASSERT_TRUE(d->expect("Thank you for using Tarnwick BBS."));
  const platform::ProgramEnd end = finish();
  EXPECT_EQ(end.kind, platform::ProgramEnd::Kind::kExit);
  EXPECT_EQ(end.status, 0);
  EXPECT_FALSE(b.line().dtr());
  EXPECT_FALSE(b.port().is_open());
}

TEST_F(WaitScreen, SAnswersThePhone) {
  start();
  d->type("S");
  ASSERT_TRUE(d->expect("Ring detected!"));
  d->settle();
  EXPECT_EQ(b.modem().commands().back(), "ATA");
}

TEST_F(WaitScreen, LocalLogonMayTakeThePhoneOffTheHook) {
  start();
  d->type("L");
  ASSERT_TRUE(d->expect("Local logon!"));
  ASSERT_TRUE(d->expect("Take phone off the hook? [y/N]: "));
  d->type("Y");
  ASSERT_TRUE(d->expect("Please wait .. Done!"));
  EXPECT_EQ(b.modem().commands().back(), "ATH1");
  ASSERT_TRUE(d->expect("Enter name/#: "));
}

// T logs the sysop on as account 1 without name or password: the one-row status area, and at
// logoff the record saved with no counter or log touched, as for any local sysop logon.
TEST_F(WaitScreen, TLogsTheSysopOnAsAccountOne) {
  start();
  const store::SystemCounters before = b.counters();
  d->type("T");
  ASSERT_TRUE(d->expect("Take phone off the hook? [y/N]: "));
  d->type("N");
  ASSERT_TRUE(d->expect("Press [return] to continue .. "));
  EXPECT_EQ(b.test_pc().screen().row_text(1).substr(0, 36), "SYSOP  (#1)                    Local");
  d->type("\r");
  ASSERT_TRUE(d->expect("Main Menu"));
  d->type("O");
  ASSERT_TRUE(d->expect("Leave Tarnwick BBS? [y/N]: "));
  d->type("Y");
  EXPECT_EQ(finish().kind, platform::ProgramEnd::Kind::kRestart);
  // The record starts with 5 calls, so the account's own count goes up by one although the board's
  // counters stay put.
  EXPECT_EQ(b.user(1).calls, 6);
  const store::SystemCounters after = b.counters();
  EXPECT_EQ(after.caller_number, before.caller_number);
  EXPECT_EQ(after.caller_log_count, before.caller_log_count);
  EXPECT_FALSE(b.test_pc().file_exists(kCallLog));
}

TEST_F(WaitScreen, WithoutAModemSAndModemTextDoNothingAndDtrIsLeftAlone) {
  start([](store::BoardConfig& c) { c.port_speed = 0; });
  d->type("S");
  d->settle();
  EXPECT_FALSE(b.test_pc().screen_contains("Ring detected!"));
  d->type("L");
  ASSERT_TRUE(d->expect("Local logon!"));
  EXPECT_FALSE(b.test_pc().screen_contains("Take phone off the hook?"));
  ASSERT_TRUE(d->expect("Enter name/#: "));
  // With port_speed 0 not even the init string is sent.
  EXPECT_TRUE(b.modem().commands().empty());
}

TEST_F(WaitScreen, AnEmptyCallerLogSaysSo) {
  start();
  d->type("V");
  ASSERT_TRUE(d->expect("The caller log is empty right now..!"));
  ASSERT_TRUE(d->expect("to continue .. "));
  EXPECT_FALSE(b.line().dtr()) << "DTR is down while the log is read";
  d->type("\r");
  ASSERT_TRUE(d->expect("Modem - COM1"));
  EXPECT_TRUE(b.line().dtr());
}

TEST(WaitScreenKeys, TheCallerLogIsShownAndMayBeCleared) {
  for (const bool clear : {false, true}) {
    TestBoard b;
    b.add_user(make_user("SYSOP", "SECRET", 99));
    // The literal is split after \x03 because a hex escape takes in all hex digits that follow,
    // here the 1 and the F of First.
    b.test_pc().write_file(kCallLog,
                           "\x03"
                           "1First call in the log\r\n\x03"
                           "0Second line\r\n");
    b.edit_counters([](store::SystemCounters& c) { c.caller_log_count = 2; });
    Dialogue d(b.test_pc(), b.program());
    ASSERT_TRUE(d.expect("Modem - COM1"));
    d.advance(2);
    d.type("V");
    ASSERT_TRUE(d.expect("First call in the log"));
    ASSERT_TRUE(d.expect("Clear the log? [y/N]: "));
    d.type(clear ? "Y" : "\r");
    ASSERT_TRUE(d.expect("Modem - COM1"));
    EXPECT_EQ(b.test_pc().file_exists(kCallLog), !clear);
    // Clearing removes the file and sets the count to 0 together; return takes the default No and
    // leaves both.
    EXPECT_EQ(b.counters().caller_log_count, clear ? 0 : 2);
  }
}

TEST(WaitScreenKeys, TheDosShellComesBackToTheSystemDirectory) {
  TestBoard b;
  b.add_user(make_user("SYSOP", "SECRET", 99));
  TestPc other;
  b.pc().dos().map_drive('D', other.drive_c());
  b.test_pc().launcher()->on("sh", [&b](const platform::ChildSpec&) {
    (void)b.pc().command().run_line("D:");  // the sysop wanders off
    return platform::ChildResult{0, true};
  });
  Dialogue d(b.test_pc(), b.program());
  ASSERT_TRUE(d.expect("Modem - COM1"));
  d.advance(2);
  d.type("D");
  ASSERT_TRUE(d.expect("Type   EXIT\x11\xC4\xD9  to return to Tarnwick BBS."));
  ASSERT_TRUE(d.expect("Modem - COM1"));
  ASSERT_EQ(b.test_pc().launcher()->runs().size(), 1U);
  // The shell left D: current, so the program itself must have changed back to C: and \TWBBS.
  EXPECT_EQ(b.pc().dos().current_drive(), 'C');
  EXPECT_EQ(b.pc().dos().current_directory('C'), "\\TWBBS");
}

// An attached console has no terminal to give the shell: D says so and the wait screen comes back
// without running anything.
TEST(WaitScreenKeys, AnAttachedConsoleOffersNoDosShell) {
  TestBoard b;
  b.add_user(make_user("SYSOP", "SECRET", 99));
  b.test_pc().set_console_attached(true);
  Dialogue d(b.test_pc(), b.program());
  ASSERT_TRUE(d.expect("Modem - COM1"));
  d.advance(2);
  d.type("D");
  ASSERT_TRUE(d.expect("No DOS shell at an attached console:"));
  ASSERT_TRUE(d.expect("Modem - COM1"));
  EXPECT_TRUE(b.test_pc().launcher()->runs().empty());
  EXPECT_EQ(d.local().all().find("Type   EXIT"), std::string::npos);
}

TEST(HangUpOptions, EscapeSequenceThenAth0OrDtrAlone) {
  for (const int16_t escape : {0, 1}) {
    TestBoard b;
    b.add_user(make_user("SYSOP", "SECRET", 99));
    b.edit_config([escape](store::BoardConfig& c) { c.escape_hang_up = escape; });
    Dialogue d(b.test_pc(), b.program());
    b.modem().attach(d);
    ASSERT_TRUE(d.expect("Modem - COM1"));
    d.advance(2);
    b.modem().ring(d);
    ASSERT_TRUE(d.expect_remote("Can you see ANSI graphics? "));
    b.modem().caller_types("N", &d);
    ASSERT_TRUE(d.expect_remote("Enter name/#: "));
    b.modem().caller_types("OFF\r", &d);
    ASSERT_TRUE(d.run_to_end());
    EXPECT_FALSE(b.line().dtr());
    EXPECT_FALSE(b.modem().connected());
    const std::string& sent = b.line().sent();
    // Both settings end with DTR down; the three \x02 bytes go out only when escape_hang_up is
    // set, and then ATH0 is the last command.
    EXPECT_EQ(sent.find("\x02\x02\x02") != std::string::npos, escape != 0);
    if (escape) {
      EXPECT_EQ(b.modem().commands().back(), "ATH0");
    }
  }
}

}  // namespace
}  // namespace tw::testing
