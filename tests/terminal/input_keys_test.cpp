#include "terminal/input_keys.h"

#include <functional>

#include "platform/console/keyboard.h"
#include "terminal/colour_codes.h"
#include "terminal/input_line.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "terminal_fixture.h"

namespace tw::terminal {
namespace {

using platform::extended_key;
namespace scan = platform::scan;

class InputKeysTest : public TerminalTest {};

TEST_F(InputKeysTest, ModesTable) {
  struct Case {
    KeyMode mode;
    std::string keys;
    std::string result;
    std::string echo;  // what the screen shows from column 1
  };
  const Case cases[] = {
      {KeyMode::kHot, "\r", "\r", ""},
      {KeyMode::kHot, "y", "Y", "Y"},
      {KeyMode::kHot, "\x02\x7f{q", "Q", "Q"},  // unlisted keys are ignored
      {KeyMode::kHotLine, "n", "N", "N"},
      {KeyMode::kNumbered, "12", "12", "12"},
      {KeyMode::kNumbered, "1\r", "1", "1"},
      {KeyMode::kNumbered, "1x2", "12", "12"},  // a letter after a first digit is ignored
      {KeyMode::kNumbered, "1\b2\r", "2", "2"},
      {KeyMode::kNumbered, "a", "A", "A"},
      {KeyMode::kHot, "\x01", kAbort, ""},
      {KeyMode::kHot, "%", kAbort, "%"},
      {KeyMode::kMore, "q", "Q", ""},
      {KeyMode::kColour, "5", "5", "5"},
      {KeyMode::kColour, "x", "0", "0"},
      {KeyMode::kChat, "a", "a", ""},
      {KeyMode::kChat, extended_key(scan::kF1), extended_key(scan::kF1), ""},
  };
  for (const Case& c : cases) {
    screen().clear_all(0x07);
    screen().locate(1, 1);
    pc->keyboard().clear();
    type(c.keys);
    EXPECT_EQ(get_key(board, c.mode), c.result)
        << "mode " << static_cast<int>(c.mode) << " keys " << c.keys;
    EXPECT_EQ(cells(1, 1, 3), (c.echo + "   ").substr(0, 3)) << "mode " << static_cast<int>(c.mode);
    EXPECT_EQ(screen().cursor_row(), c.mode == KeyMode::kHotLine ? 2 : 1)
        << "mode " << static_cast<int>(c.mode);
  }
}

TEST_F(InputKeysTest, ColourChoiceShowsTheDigitInItsColour) {
  type("4");
  EXPECT_EQ(get_key(board, KeyMode::kColour), "4");
  EXPECT_EQ(screen().cell(1, 1), (platform::Cell{'4', 0x0C}));
}

TEST_F(InputKeysTest, SemicolonSwallowsALineAndAborts) {
  type(";some words\rZ");
  EXPECT_EQ(get_key(board, KeyMode::kHotLine), kAbort);
  EXPECT_EQ(cells(1, 1, 12), ";some words ");
  EXPECT_EQ(attr(1, 1), 0x0C);
  EXPECT_EQ(screen().cursor_row(), 2);
  EXPECT_EQ(get_key(board, KeyMode::kHot), "Z");  // the next key is still there
}

TEST_F(InputKeysTest, SysopFunctionKeys) {
  int menus = 0;
  board.hot_key_menu = [&menus](board::Board&) { ++menus; };

  // F1 holds the caller in the menu; afterwards the same input goes on.
  type(extended_key(scan::kF1) + "y");
  EXPECT_EQ(get_key(board, KeyMode::kHot), "Y");
  EXPECT_EQ(menus, 1);

  // Inside the hold menu F1 opens no second menu, but still ends the input (the line chat).
  board.call.hot_key_menu = board::HotKeyMenu::kOpen;
  type(extended_key(scan::kF1));
  EXPECT_EQ(
      get_line(board,
               {.max_length = 79, .keep_case = true, .line_break = true, .echo = Echo::kWordWrap}),
      kAbort);
  EXPECT_EQ(menus, 1);
  board.call.hot_key_menu = board::HotKeyMenu::kClosed;

  // F5 silences a pending page and the input goes on.
  board.call.pages = 3;
  type(extended_key(scan::kF5) + "k");
  EXPECT_EQ(get_key(board, KeyMode::kHot), "K");
  EXPECT_EQ(board.call.pages, 0);
  EXPECT_FALSE(board.call.ending());

  // Other extended keys do nothing.
  type(extended_key(scan::kF2) + extended_key(scan::kHome) + "j");
  EXPECT_EQ(get_key(board, KeyMode::kHot), "J");
}

TEST_F(InputKeysTest, AfterTheSysopsHoldTheInterruptedPromptIsAskedAgain) {
  // The menu draws over both screens, as the hot-key menu does when it resumes the call.
  board.hot_key_menu = [](board::Board& b) {
    clear_screen(b, 1);
    print_line(b, "Resumed.");
  };
  struct Case {
    const char* what;
    bool ansi;
    std::function<std::string()> ask;  // shows the prompt and reads the answer
    std::string before;                // typed before the sysop's F1
    std::string after;
    std::string answer;
    std::string shown;   // row 2 afterwards: the prompt put back, the answer finished on it
    std::string resent;  // what the caller is sent again after the menu
  };
  auto line_after = [this](std::string prompt, LineOptions options) {
    return [this, prompt, options] {
      print_text(board, prompt);
      return get_line(board, options);
    };
  };
  const Case cases[] = {
      {"a hot key", true,
       [this] {
         print_text(board, colour(3) + "Read: " + colour(0));
         return get_key(board, KeyMode::kHot);
       },
       "", "n", "N", "Read: N", "Read: "},
      {"a numbered menu's second digit", false,
       [this] {
         print_text(board, "Which? ");
         return get_key(board, KeyMode::kNumbered);
       },
       "1", "2", "12", "Which? 12", "Which? 1"},
      {"a line half typed", false, line_after("Name: ", {.max_length = 30}), "BO", "B\r", "BOB",
       "Name: BOB", "Name: BO"},
      {"a password", true, line_after("Password: ", {.max_length = 12, .echo = Echo::kPassword}),
       "se", "cret\r", "SECRET", "Password: xxxxxx", "Password: xx"},
      {"a field with its dots", true,
       [this] { return field_input(board, {.max_length = 8, .keep_case = true}); }, "ab", "c\r",
       "abc", "   /> abc\xFA\xFA\xFA\xFA\xFA", "ab\xFA\xFA\xFA\xFA\xFA\xFA"},
  };
  go_remote();
  for (const Case& c : cases) {
    board.user.ansi = c.ansi ? 1 : 0;
    clear_screen(board, 1);
    screen().cls();
    (void)received();
    type(c.before + extended_key(scan::kF1) + c.after);
    EXPECT_EQ(c.ask(), c.answer) << c.what;
    EXPECT_EQ(row(2).substr(0, c.shown.size()), c.shown) << c.what;
    EXPECT_FALSE(board.call.ending()) << c.what;
    const std::string sent = received();
    const size_t resumed = sent.find("Resumed.");
    ASSERT_NE(resumed, std::string::npos) << c.what;
    EXPECT_NE(sent.find(c.resent, resumed), std::string::npos)
        << c.what << ": the caller sees the prompt again: " << sent.substr(resumed);
  }
  // The colours are put back too: the field's dots keep theirs, and what is typed next shows in
  // the field's colour, not in the colour the menu left.
  EXPECT_EQ(attr(2, 7), attr(2, 12));
  EXPECT_NE(attr(2, 7), 0x07);

  // A call that ended on hold ends the input.
  board.hot_key_menu = [](board::Board& b) { b.call.end_call(board::CallEnd::kKickedOff); };
  type(extended_key(scan::kF1) + "y");
  EXPECT_EQ(get_key(board, KeyMode::kHot), kAbort);
}

TEST_F(InputKeysTest, F10EndsTheCallWithTheGoodbyeLine) {
  screen().locate(5, 1);
  type("ab" + extended_key(scan::kF10));
  EXPECT_EQ(get_line(board, {.max_length = 30, .line_break = true}), kAbort);
  EXPECT_TRUE(board.call.ending());
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kKickedOff);
  const std::string goodbye = " You are being annoying .. Goodbye! ";
  // Centred (column 40 less half its length) in bright white on red, after an empty line.
  EXPECT_EQ(cells(7, 22, static_cast<int>(goodbye.size())), goodbye);
  EXPECT_EQ(attr(7, 22), 0x4F);
  EXPECT_EQ(row(6), std::string(80, ' '));
  // Every later input returns the abort code at once.
  type("x");
  EXPECT_EQ(get_key(board, KeyMode::kHot), kAbort);
  EXPECT_EQ(get_line(board, {.max_length = 10}), kAbort);
}

TEST_F(InputKeysTest, F10IsIgnoredInTheHotKeyMenusUserEditor) {
  board.call.hot_key_menu = board::HotKeyMenu::kUserEditor;
  type(extended_key(scan::kF10) + "m");
  EXPECT_EQ(get_key(board, KeyMode::kHot), "M");
  EXPECT_FALSE(board.call.ending());
}

TEST_F(InputKeysTest, PendingPageSoundsARisingTone) {
  board.call.pages = 1;
  board.terminal.key_tone = 5950;
  for (int i = 0; i < 3; ++i) {
    type("a");
    (void)get_key(board, KeyMode::kHot);
  }
  type("b\r");
  (void)get_line(board, {.max_length = 10});
  const std::vector<platform::Tone> expected = {
      {350, 0.4}, {700, 0.4}, {1050, 0.4}, {350, 0.4}};  // 6300 is over the top: back to 350
  EXPECT_EQ(speaker().tones(), expected);
}

TEST_F(InputKeysTest, InactivityRingsAt90SecondsAndEndsTheCallAfter180) {
  // Each wait of the board moves the virtual clock to the wait's limit.
  const int64_t start = clock().monotonic_ms();
  int waits = 0;
  test_pc.set_idle_handler([&](int timeout_ms) {
    ASSERT_GE(timeout_ms, 0) << "the input waits without a deadline";
    ++waits;
    clock().advance_ms(timeout_ms);
  });
  screen().locate(3, 1);
  EXPECT_EQ(get_key(board, KeyMode::kHot), kAbort);
  EXPECT_EQ(speaker().tones(), (std::vector<platform::Tone>{{2000, 1}}));  // one bell
  const int64_t idle_ms = clock().monotonic_ms() - start;
  EXPECT_GE(idle_ms, 179'500);
  EXPECT_LE(idle_ms, 181'000);
  EXPECT_LT(waits, 20) << "the wait should sleep until its deadlines, not poll";
  EXPECT_TRUE(board.call.ending());
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kInactivity);
  EXPECT_EQ(cells(5, 1, 30), "I guess you are not around....");
  EXPECT_EQ(attr(5, 1), 0x09);
  EXPECT_TRUE(
      board.activity.contains("\r\x03"
                              "4Inactivity timeout..\x03"
                              "0"));
}

TEST_F(InputKeysTest, TheBellSoundsAtNinetySecondsForBothSides) {
  // The caller types at 100 seconds: the bell has rung once, the call goes on.
  go_remote();
  int64_t waited = 0;
  int64_t bell_at = -1;
  test_pc.set_idle_handler([&](int timeout_ms) {
    if (bell_at < 0 && !speaker().tones().empty()) bell_at = waited;
    const int64_t step = std::min<int64_t>(timeout_ms, 100'000 - waited);
    clock().advance_ms(step);
    waited += step;
    if (waited >= 100'000) line.queue("k");
  });
  EXPECT_EQ(get_key(board, KeyMode::kHot), "K");
  EXPECT_EQ(speaker().tones(), (std::vector<platform::Tone>{{2000, 1}}));
  EXPECT_GE(bell_at, 90'000);
  EXPECT_LE(bell_at, 90'100);
  EXPECT_EQ(received(), "\aK");
  EXPECT_FALSE(board.call.ending());
}

TEST_F(InputKeysTest, KeysFromTheCaller) {
  go_remote();
  struct Case {
    KeyMode mode;
    std::string bytes;
    std::string result;
  };
  const Case cases[] = {
      {KeyMode::kHot, "y", "Y"},
      {KeyMode::kNumbered, "42", "42"},
      {KeyMode::kChat, "a", "\xe1"},      // 'a' + 128: the caller's side of the chat
      {KeyMode::kChat, "\xe1z", "\xfa"},  // codes of 128 and above are ignored
  };
  for (const Case& c : cases) {
    line.queue(c.bytes);
    EXPECT_EQ(get_key(board, c.mode), c.result) << c.bytes;
    port.PortFlushRx();
  }
  // A local key is taken before a waiting remote one.
  line.queue("r");
  pc->wait(0);
  type("l");
  EXPECT_EQ(get_key(board, KeyMode::kHot), "L");
  EXPECT_EQ(get_key(board, KeyMode::kHot), "R");
  EXPECT_EQ(received(), "Y42LR");  // echoes go to the caller too; chat and editor keys are not
                                   // echoed
}

TEST_F(InputKeysTest, F5FlushesWhatTheCallerTyped) {
  go_remote();
  line.queue("junk");
  pc->wait(0);
  type(extended_key(scan::kF5) + "k");
  EXPECT_EQ(get_key(board, KeyMode::kHot), "K");
  EXPECT_EQ(port.PortRxCount(), 0);
}

TEST_F(InputKeysTest, LostCarrierEndsTheCall) {
  go_remote();
  test_pc.set_idle_handler([this](int timeout_ms) {
    clock().advance_ms(std::min(timeout_ms, 5000));
    line.set_carrier(false);
  });
  EXPECT_EQ(get_line(board, {.max_length = 30, .line_break = true}), kAbort);
  EXPECT_TRUE(board.call.ending());
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kCarrierLost);
  // Every later input returns the abort code at once, without waiting.
  test_pc.set_idle_handler([](int) { FAIL() << "an input waited after the call ended"; });
  EXPECT_EQ(get_key(board, KeyMode::kHot), kAbort);
}

}  // namespace
}  // namespace tw::terminal
