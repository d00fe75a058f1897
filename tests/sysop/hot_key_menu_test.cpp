// The sysop's hot-key menu during a call: the hold, the resume with the time given back and the
// prompt asked again, the level change, the bonus, detaching, the line chat, a caller who hangs
// up on hold and throwing the caller off.
#include <gtest/gtest.h>

#include <optional>

#include "board/store_access.h"
#include "platform/console/keyboard.h"
#include "store/users/user_file.h"
#include "sysop/hot_key_menu.h"
#include "sysop_fixture.h"
#include "terminal/input_keys.h"
#include "terminal/output.h"

namespace tw::sysop {
namespace {

using platform::extended_key;
using platform::scan::kF1;
using platform::scan::kF10;
using platform::scan::kF5;
using testing::Dialogue;

// Plays the sysop's and the caller's sides of the hot-key menu while a prompt is waiting for a
// key. at_prompt starts a dialogue that prints kPrompt and stores the key in answer; the test then
// opens the menu with F1, presses the menu's keys and usually ends with resume_and_answer. For a
// remote call, call_in must be given the dialogue before the menu is opened, so that what goes
// down the line lands in its remote transcript. Comparing that transcript with the console shows
// which side saw what, and board.call holds the resulting state.
class HotKeyMenuTest : public testing::SysopTest {
 protected:
  // A prompt the caller is at: the hot-key menu runs inside it, and once the sysop resumes the
  // call the prompt is asked again.
  Dialogue at_prompt() {
    // The key is read inside the dialogue's program, so answer is set once get_key returns. While
    // the menu is open get_key has not returned, which is why the tests look at answer after
    // run_to_end.
    return Dialogue(test_pc, [this](platform::Pc&) {
      terminal::print_text(board, kPrompt);
      answer = terminal::get_key(board, terminal::KeyMode::kHot);
    });
  }
  // Q, then the caller answers the prompt asked again.
  void resume_and_answer(Dialogue& d) {
    // Q belongs to the menu and must not reach the prompt. The lower-case y typed afterwards is
    // what get_key returns, as Y.
    d.type("Q");
    ASSERT_TRUE(d.expect(kPrompt));
    d.type("y");
    ASSERT_TRUE(d.run_to_end());
    EXPECT_EQ(answer, "Y") << "the interrupted prompt is asked again";
  }
  static constexpr const char* kPrompt = "Your choice: ";
  std::optional<std::string> answer;
};

TEST_F(HotKeyMenuTest, TheCallerHoldsWhileTheMenuShowsOnTheConsoleAndGetsTheTimeBack) {
  Dialogue d = at_prompt();
  call_in(&d);
  board.call.bonus_seconds = 100;
  open_hot_keys(d);
  ASSERT_TRUE(d.expect_remote("Please hold!"));
  EXPECT_TRUE(test_pc.screen_contains("Hot-key menu."));
  EXPECT_TRUE(test_pc.screen_contains("End of hot keys."));
  EXPECT_TRUE(test_pc.screen_contains(" 61 minutes left")) << "with the bonus";
  EXPECT_EQ(board.call.hot_key_menu, board::HotKeyMenu::kOpen);
  d.advance(40);
  // After the hold notice the caller has received a colour reset and a line end, although the
  // console has shown the whole menu and 40 seconds have gone by.
  EXPECT_EQ(d.remote().unread(), "\x1b[0m\r\n") << "nothing of the menu reaches the caller";
  d.type("q");
  ASSERT_TRUE(d.expect_remote(" Resume your call! "));
  ASSERT_TRUE(d.expect_remote(kPrompt));
  EXPECT_EQ(board.call.hot_key_menu, board::HotKeyMenu::kClosed);
  caller_types(d, "n");
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(answer, "N") << "the interrupted prompt is asked again";
  // The hold is paid back through the bonus: 100 seconds before it plus 40 on hold make 140, with
  // one second of tolerance for the clock.
  EXPECT_NEAR(board.call.bonus_seconds, 140, 1) << "the 40 seconds on hold are not charged";
  EXPECT_GT(status_redraws, 0);
}

TEST_F(HotKeyMenuTest, TheTimeGivenBackNeverOverflowsTheBonus) {
  // The sum is held to the int16_t range: 30000 + 5000 would be 35000 and becomes 32767. A
  // negative wait, as a clock set back would give, takes nothing away, so 100 with -3 stays 100.
  // The 14400 limit on the sysop's gifts does not apply here.
  const struct {
    int16_t bonus;
    double waited;
    int16_t after;
  } cases[] = {
      {0, 40, 40},           {14400, 0, 14400}, {30000, 5000, INT16_MAX},
      {0, 40000, INT16_MAX}, {100, -3, 100},
  };
  for (const auto& c : cases)
    EXPECT_EQ(refunded_bonus(c.bonus, c.waited), c.after) << c.bonus << " + " << c.waited;
}

TEST_F(HotKeyMenuTest, TheLevelChangeTakesOneOrTwoDigitsOnly) {
  // The cases build on each other, starting from the account's level 20. A refused entry keeps the
  // level before it: 9O leaves 20, an empty line leaves 50 and -1 leaves 7. A leading space is
  // accepted, so the last entry gives 5.
  const struct {
    const char* typed;
    int16_t level;
  } cases[] = {{"9O", 20}, {"50", 50}, {"", 50}, {"7", 7}, {"-1", 7}, {" 5", 5}};
  Dialogue d = at_prompt();
  call_in(&d);
  open_hot_keys(d);
  for (const auto& c : cases) {
    d.type("L");
    ASSERT_TRUE(d.expect("Current security level is: "));
    ASSERT_TRUE(d.expect("  -> "));
    d.type(std::string(c.typed) + "\r");
    ASSERT_TRUE(d.expect("Choose: "));
    EXPECT_EQ(board.user.security_level, c.level) << '"' << c.typed << '"';
  }
  resume_and_answer(d);
  // The level dialogue is for the console; no part of it may appear among the bytes sent to the
  // caller.
  EXPECT_EQ(d.remote().all().find("Current security level"), std::string::npos);
}

TEST_F(HotKeyMenuTest, FiveMoreMinutesUpToTheLimit) {
  Dialogue d = at_prompt();
  // The limit is tested before the five minutes are added, so the bonus may end above it. 14000
  // becomes 14300, which is still under 14400, and then 14600; the third G adds nothing. The
  // speaker sounds for the two gifts and stays silent for the refusal.
  board.call.bonus_seconds = 14000;
  d.type(extended_key(kF1));
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(d.expect("Choose: "));
    d.type("G");
  }
  ASSERT_TRUE(d.expect("Choose: "));
  EXPECT_EQ(board.call.bonus_seconds, 14600) << "no more once 14400 is passed";
  EXPECT_EQ(test_pc.speaker().tones().size(), 2U);
  resume_and_answer(d);
}

TEST_F(HotKeyMenuTest, ADetachedCallerGetsNothingUntilTheMenuPutsTheLineThroughAgain) {
  // Up to three prompts in a row, so that the call can go on while the caller is detached. The
  // test on ending() stops the loop once the lost carrier has ended the call.
  Dialogue d(test_pc, [this](platform::Pc&) {
    for (int i = 0; i < 3 && !board.call.ending(); ++i) {
      terminal::print_text(board, "Prompt: ");
      (void)terminal::get_key(board, terminal::KeyMode::kHot);
    }
  });
  call_in(&d);
  ASSERT_TRUE(d.expect("Prompt: "));
  open_hot_keys(d);
  d.type("O");
  ASSERT_TRUE(d.expect("Press F1 for him."));
  ASSERT_TRUE(d.expect("Prompt: "));
  // Detaching moves the speed from remote_speed to detached_caller_speed. With remote_speed empty
  // the board works as at a local logon, and the saved 2400 is what the menu later puts back.
  EXPECT_EQ(board.call.remote_speed, std::nullopt);
  EXPECT_EQ(board.call.detached_caller_speed, 2400);
  d.remote().skip_all();
  caller_types(d, "x");  // the caller's keys wait in the ring
  // The caller's x was typed first but is not taken as the answer; the sysop's z is, and it brings
  // up the second prompt.
  d.type("z");
  ASSERT_TRUE(d.expect("Prompt: "));
  EXPECT_EQ(d.remote().unread(), "") << "nothing went to the modem";
  line.set_carrier(false);  // not noticed while detached
  d.changed();
  // Opening the menu again is enough to put the line through; no further key is needed. The
  // carrier is already gone by then, so leaving with Q ends the call at the prompt.
  open_hot_keys(d);
  EXPECT_EQ(board.call.remote_speed, 2400);
  EXPECT_EQ(board.call.detached_caller_speed, std::nullopt);
  d.type("Q");
  ASSERT_TRUE(d.run_to_end()) << "back on the line, the lost carrier ends the call";
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kCarrierLost);
}

TEST_F(HotKeyMenuTest, ACallerWhoHangsUpOnHoldIsNoticedOnlyOnceTheSysopLeavesTheMenu) {
  const struct {
    const char* where;
    const char* keys;  // the sysop's, before the caller hangs up
    const char* then;  // what the console shows next, if anything
  } cases[] = {
      {"at the menu", "", ""},
      {"in the line chat", "C", "Leaving chatmode.."},
  };
  go_remote();
  // One board serves both cases, so each pass clears the ended call, the old answer and the lost
  // carrier left by the pass before.
  for (const auto& c : cases) {
    board.call.carry_on();
    answer.reset();
    line.set_carrier(true);
    Dialogue d = at_prompt();
    listen(d);
    open_hot_keys(d);
    d.type(c.keys);
    d.settle();
    line.set_carrier(false);
    d.changed();
    // Losing the carrier closes the line chat and drops back to the menu. At the menu itself
    // nothing is shown, so there is nothing to wait for.
    if (*c.then != '\0') {
      ASSERT_TRUE(d.expect(c.then)) << c.where;
    }
    d.advance(600);  // the menu waits for the sysop without spinning, however long he takes
    ASSERT_FALSE(d.finished()) << c.where << ": the menu left behind the sysop's back";
    EXPECT_EQ(board.call.hot_key_menu, board::HotKeyMenu::kOpen) << c.where;
    d.type("G");  // still the menu's own keys
    ASSERT_TRUE(d.expect("Choose: ")) << c.where;
    d.type("Q");
    ASSERT_TRUE(d.run_to_end()) << c.where;
    // Leaving the menu lets the interrupted prompt see the lost carrier. It gives up with kAbort
    // and is not asked again.
    EXPECT_EQ(answer, terminal::kAbort) << c.where;
    EXPECT_EQ(board.call.end_reason(), board::CallEnd::kCarrierLost) << c.where;
    EXPECT_EQ(test_pc.pc().keyboard().inkey(), "") << c.where << ": no key is left over";
  }
}

TEST_F(HotKeyMenuTest, LineChatFromBothSidesUntilF1) {
  Dialogue d = at_prompt();
  call_in(&d);
  open_hot_keys(d);
  d.type("C");
  ASSERT_TRUE(d.expect_remote(" The System Operator is Here! "));
  ASSERT_TRUE(d.expect_remote("       Chat mode is <ON>      "));
  d.type("Hello John\r");
  ASSERT_TRUE(d.expect_remote("Hello John\r\n"));
  caller_types(d, "Hi Sysop!\r");
  ASSERT_TRUE(d.expect("Hi Sysop!"));
  // F5 has no page to silence here: the menu stays open, so F1 ends the chat.
  d.type(extended_key(kF5) + extended_key(kF1));
  ASSERT_TRUE(d.expect_remote("Leaving chatmode.."));
  ASSERT_TRUE(d.expect("Choose: "));
  EXPECT_EQ(board.call.hot_key_menu, board::HotKeyMenu::kOpen);
  resume_and_answer(d);
}

TEST_F(HotKeyMenuTest, F10InTheMenuThrowsTheCallerOff) {
  Dialogue d = at_prompt();
  call_in(&d);
  open_hot_keys(d);
  d.type(extended_key(kF10));
  ASSERT_TRUE(d.expect_remote(" You are being annoying .. Goodbye! "));
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kKickedOff);
  // Throwing the caller off has to close the menu as well, although it was not left with Q.
  EXPECT_EQ(board.call.hot_key_menu, board::HotKeyMenu::kClosed);
}

TEST_F(HotKeyMenuTest, TheSplitScreenNeedsAnAnsiCaller) {
  board.user.ansi = 0;
  Dialogue d = at_prompt();
  call_in(&d);
  open_hot_keys(d);
  d.type("T");
  ASSERT_TRUE(d.expect("Needs ANSI graphics."));
  ASSERT_TRUE(d.expect("Use C for a chat."));
  ASSERT_TRUE(d.expect("Choose: "));
  d.type("Q");
  ASSERT_TRUE(d.expect_remote("Resume your call.."));
  d.type("y");
  ASSERT_TRUE(d.run_to_end());
  // The remote transcript covers the whole call, so this proves that the refusal was drawn on the
  // console alone.
  EXPECT_EQ(d.remote().all().find("ANSI"), std::string::npos) << "the boxes are the sysop's";
}

TEST_F(HotKeyMenuTest, TheDosShellRunsOnTheConsoleAndTheCallGoesOn) {
  Dialogue d = at_prompt();
  call_in(&d);
  open_hot_keys(d);
  d.type("D");
  ASSERT_TRUE(d.expect("Type   EXIT\x11\xC4\xD9  to return to Tarnwick Test"));
  ASSERT_TRUE(d.expect("Choose: "));
  ASSERT_EQ(test_pc.launcher()->runs().size(), 1U);
  // The caller is on a remote line, yet the shell must be given the console as its terminal.
  EXPECT_EQ(test_pc.launcher()->runs()[0].terminal, platform::ChildTerminal::kConsole);
  resume_and_answer(d);
  EXPECT_EQ(d.remote().all().find("EXIT"), std::string::npos);
}

// An attached console has no terminal for the shell: the sysop is told so, nothing is run, and
// the caller sees none of it.
TEST_F(HotKeyMenuTest, AnAttachedConsoleOffersNoDosShell) {
  test_pc.set_console_attached(true);
  Dialogue d = at_prompt();
  call_in(&d);
  open_hot_keys(d);
  d.type("D");
  ASSERT_TRUE(d.expect("detach (Ctrl-]) and use your own shell."));
  ASSERT_TRUE(d.expect("Choose: "));
  EXPECT_TRUE(test_pc.launcher()->runs().empty());
  resume_and_answer(d);
  EXPECT_EQ(d.remote().all().find("DOS shell"), std::string::npos);
}

TEST_F(HotKeyMenuTest, TheCallersAccountIsEditedOnTheConsoleAlone) {
  Dialogue d = at_prompt();
  call_in(&d);
  // Stands for an editor that was in use when the menu was opened. Editing the account from the
  // menu must turn it into -1.
  board.work.editor_mode = 0;
  open_hot_keys(d);
  d.type("E");
  ASSERT_TRUE(d.expect(" Editing account #2 "));
  EXPECT_EQ(board.call.hot_key_menu, board::HotKeyMenu::kUserEditor);
  d.type("5");
  ASSERT_TRUE(d.expect("[0-99]:  "));
  d.type("30\r");
  ASSERT_TRUE(d.expect("Level changed to: 30"));
  d.type("Q");
  ASSERT_TRUE(d.expect("Choose: "));
  // The new level has to be in both places: the caller's record in memory, which the running call
  // uses, and the stored record of account 2.
  EXPECT_EQ(board.user.security_level, 30);
  EXPECT_EQ(board::read_user(board, 2).security_level, 30);
  EXPECT_EQ(board.work.editor_mode, -1) << "an editor this menu interrupted reads its record again";
  EXPECT_EQ(board.call.hot_key_menu, board::HotKeyMenu::kOpen);
  // Deleting the caller's account throws the caller off for good.
  d.type("E");
  ASSERT_TRUE(d.expect("(Q), (?): "));
  d.type("D");
  ASSERT_TRUE(d.expect("DELETE this user?"));
  d.type("Y");
  ASSERT_TRUE(d.expect_remote(" You are being annoying .. Goodbye! FOREVER! "));
  ASSERT_TRUE(d.run_to_end());
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kKickedOff);
  // A deleted account keeps its number, and its stored name becomes this mark.
  EXPECT_EQ(board::read_user(board, 2).name.trimmed(), "*-*");
  const std::string received = d.remote().all();
  EXPECT_EQ(received.find("Editing account"), std::string::npos) << "the editor is the sysop's";
  EXPECT_EQ(received.find("Level changed"), std::string::npos);
}

}  // namespace
}  // namespace tw::sysop
