#include "terminal/command_loop.h"

#include <string>
#include <vector>

#include "terminal/output.h"
#include "terminal_fixture.h"

namespace tw::terminal {
namespace {

class CommandLoopTest : public TerminalTest {
 protected:
  CommandLoopTest() {
    screen().set_text_listener([this](std::string_view b) { shown_ += b; });
    board.config.time_limits = {60, 60, 60, 60, 60, 60, 60, 60, 60, 60};
    board.call.logon_time = static_cast<int32_t>(clock().timer());
    board.user.security_level = 20;
  }
  // A menu whose commands note what ran; Q leaves.
  Menu menu() {
    Menu m{.prompt = [](board::Board& b) { print_text(b, "\n> "); }};
    const auto note = [this](std::string what) {
      return [this, what](board::Board&, std::string_view key) {
        ran_.push_back(what + ":" + std::string(key));
      };
    };
    m.commands = {
        {.keys = "AD", .echo = "Adjust", .echo_at = EchoAt::kOverKey, .run = note("adjust")},
        {.keys = "M", .echo = "essages", .run = note("messages")},
        {.keys = "U", .echo = "ser list", .min_level = 30, .run = note("users")},
        {.keys = "Q", .echo = "uit", .run = [] { return Flow::kLeave; }},
    };
    m.otherwise = note("other");
    return m;
  }
  std::string run(const Menu& m, std::string_view keys) {
    type(keys);
    shown_.clear();
    ran_.clear();
    run_menu(board, m);
    return shown_;
  }

  std::string shown_;
  std::vector<std::string> ran_;
};

TEST_F(CommandLoopTest, TheTableDispatchesEchoesAndLogs) {
  Menu m = menu();
  EXPECT_EQ(run(m, "admzu\x01q"), "\n> AAdjust\n> DAdjust\n> Messages\n> Z\n> U\n> \n> Quit");
  EXPECT_TRUE(test_pc.screen_contains("> Adjust ")) << "the echo went over the key";
  EXPECT_EQ(ran_, (std::vector<std::string>{"adjust:A", "adjust:D", "messages:M", "other:Z",
                                            "other:U", "other:\x01"}))
      << "U is above the caller's level: hidden, like any other key";
  EXPECT_EQ(board.activity.activity_text(), "A,D,M,Z,U,Q");

  // With a refusal the command's word is written, then the refusal runs.
  m.refused = [this](board::Board& b, std::string_view key) {
    print_text(b, " (not yet)");
    ran_.push_back("refused:" + std::string(key));
  };
  EXPECT_EQ(run(m, "uq"), "\n> User list (not yet)\n> Quit");
  EXPECT_EQ(ran_, (std::vector<std::string>{"refused:U"}));
  board.user.security_level = 30;
  (void)run(m, "uq");
  EXPECT_EQ(ran_, (std::vector<std::string>{"users:U"}));
}

TEST_F(CommandLoopTest, NumberedEntriesWordsAndEnter) {
  Menu m = menu();
  m.key_mode = KeyMode::kNumbered;
  m.log_answers = false;
  m.number = [this](board::Board&, int32_t n) {
    ran_.push_back("number:" + std::to_string(n));
    return n == 0 ? Flow::kLeave : Flow::kStay;
  };
  m.commands.push_back({.keys = "\r", .run = [this] { ran_.push_back("enter"); }});
  (void)run(m, "7\r12m\r0\r");
  EXPECT_EQ(ran_,
            (std::vector<std::string>{"number:7", "number:12", "messages:M", "enter", "number:0"}));
  EXPECT_EQ(board.activity.activity_text(), "") << "this menu keeps no log";

  // A menu that reads a line: a word, a one-key answer, Enter as "\r".
  m.line = LineOptions{.max_length = 3, .line_break = true};
  m.commands.push_back({.keys = "", .word = "ALL", .run = [this] { ran_.push_back("all"); }});
  (void)run(m, "all\rm\r\r42\rq\r");
  EXPECT_EQ(ran_, (std::vector<std::string>{"all", "messages:M", "enter", "number:42"}));
}

TEST_F(CommandLoopTest, ChecksBeforeThePromptAndTheEndOfTheCall) {
  // The menu's own check runs before each prompt and may leave.
  Menu m = menu();
  int checks = 0;
  m.before_prompt = [&checks] { return ++checks == 3 ? Flow::kLeave : Flow::kStay; };
  EXPECT_EQ(run(m, "mm"), "\n> Messages\n> Messages");
  EXPECT_EQ(checks, 3);

  // O asks; Yes ends the call as a logoff, and the loop with it.
  m = menu();
  m.commands.push_back(log_off_command("ff", "Log off?"));
  EXPECT_EQ(run(m, "o\roy"), "\n> Off\nLog off? [y/N]: No\n\n> Off\nLog off? [y/N]: Yes\n");
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kLoggedOff);

  // The slash ends it without the logoff screen.
  board.call.carry_on();
  m.commands.push_back(quick_logoff_command());
  (void)run(m, "/g");
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kQuickLogoff);

  // No time left: the loop ends before its prompt.
  board.call.carry_on();
  board.user.seconds_today = 3600;
  EXPECT_EQ(run(m, ""), "\n\nI am sorry, you have run out of time.\n");
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kTimeExpired);
  // ... and a menu without the check does not end the call.
  board.call.carry_on();
  m.time_check = false;
  EXPECT_EQ(run(m, "q"), "\n> Quit");
  EXPECT_FALSE(board.call.ending());
}

}  // namespace
}  // namespace tw::terminal
