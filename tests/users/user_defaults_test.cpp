// The caller's defaults: the options, the pause question, the macro editor and the password.
#include "users/user_defaults.h"

#include <gtest/gtest.h>

#include "support/dialogue.h"
#include "users/account_fixture.h"

namespace tw::users {
namespace {

using testing::Dialogue;

// Checks the two macro conversions directly, then runs user_defaults for a caller on line and
// compares the screen texts with the fields of board.user. The fixture starts with ANSI, the
// full-screen editor and clear screens on, so that a test can watch the dependent settings go when
// ANSI does. Fields are often read while the session is still running, and the test must first
// wait for text that shows the option has been handled.
TEST(MacroForm, VisibleFormAndBack) {
  // A control code is shown as a caret and the character 64 places higher: 13 becomes ^M and 16
  // becomes ^P.
  EXPECT_EQ(macro_visible_form("HELLO\r"), "HELLO^M");
  // The literal is split because a hex escape takes in all the hex digits that follow, so the 5
  // would become part of it.
  EXPECT_EQ(macro_visible_form("\x10"
                               "5red\x1b"),
            "^P5red\x1b")
      << "ESC (27) stays as it is";
  // In these cases ^M, in either case, is the pair that turns into a control code; any other caret
  // becomes a space and the character after it stays. In ^^M the first caret is followed by
  // another caret and gives a space, then the second one with its M gives the carriage return.
  const struct {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"HELLO^M", "HELLO\r"}, {"hi^m", "hi\r"},   {"^E", " E"},   {"x^R", "x R"},
      {"end^", "end "},       {"^1two", " 1two"}, {"^^M", " \r"}, {"^@", " @"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(macro_from_visible_form(c.typed), c.stored) << c.typed;
}

class UserDefaultsTest : public testing::AccountTest {
 protected:
  UserDefaultsTest() {
    put_on_line(2, add_user(2, "JOHN SMITH", "SECRET", 20));
    board.user.ansi = 1;
    // 6 is also the value the editor question stores when it is answered with yes.
    board.user.editor_mode = 6;
    board.user.clear_screens = 1;
  }
  [[nodiscard]] Dialogue defaults() {
    return Dialogue(test_pc, [this](platform::Pc&) { user_defaults(board); });
  }
  // Just the end of the menu line, which does not depend on the option letters listed in the
  // brackets.
  static constexpr const char* kPrompt = "] Q/Quit: ";
};

TEST_F(UserDefaultsTest, TheScreenShowsEachSetting) {
  board.user.hide_readers = 1;
  Dialogue d = defaults();
  ASSERT_TRUE(d.expect("John Smith's User defaults: "));
  ASSERT_TRUE(d.expect(" A  ANSI/VT100 Emulation  : Yes"));
  ASSERT_TRUE(d.expect(" X  Experienced user mode : No"));
  ASSERT_TRUE(d.expect("    when they read mail/DL: Yes"));
  ASSERT_TRUE(d.expect("Modify [ A C E P M ! I J  ? ] Q/Quit: "));
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

// Switching ANSI off clears the editor and clear screens too. Switching it on again asks about the
// editor, but clear screens have to be chosen again with C.
TEST_F(UserDefaultsTest, AnsiOffTakesTheEditorAndClearScreensWithIt) {
  Dialogue d = defaults();
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("A");
  ASSERT_TRUE(d.expect("Do you want ANSI graphics? [y/N]: "));
  // Enter takes the answer in capitals, which is N here and Y at the editor question below.
  d.type("\r");
  ASSERT_TRUE(d.expect(kPrompt));
  EXPECT_EQ(board.user.ansi, 0);
  EXPECT_EQ(board.user.editor_mode, 0);
  EXPECT_EQ(board.user.clear_screens, 0);
  d.type("C");
  ASSERT_TRUE(d.expect("You must have ANSI to see clear-screens."));
  d.type("A");
  d.type("Y");  // ANSI on asks for the editor too
  ASSERT_TRUE(d.expect("Use a full-screen editor? [Y/n]: "));
  d.type("\r");
  ASSERT_TRUE(d.expect(kPrompt));
  EXPECT_EQ(board.user.editor_mode, 6);
  // C followed by yes to both of its questions stores 2, not the 1 that the fixture set.
  d.type("CYY");
  ASSERT_TRUE(d.expect(kPrompt));
  EXPECT_EQ(board.user.clear_screens, 2);
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

// The fixture starts with ANSI on, so the zeros show that choosing A at this speed switches ANSI
// and the editor off as well as refusing them.
TEST_F(UserDefaultsTest, ThreeHundredBaudCanNotHaveAnsi) {
  go_remote(300);
  Dialogue d = defaults();
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("A");
  ASSERT_TRUE(d.expect("300 BPS users can not use ANSI."));
  EXPECT_EQ(board.user.ansi, 0);
  EXPECT_EQ(board.user.editor_mode, 0);
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

TEST_F(UserDefaultsTest, PauseLengths) {
  go_remote(2400);
  // Only 40 lies within 10 to 99 and is kept. Enter alone, a number that is too small and a letter
  // all give the default of 23.
  const struct {
    const char* typed;
    int16_t length;
  } cases[] = {{"\r", 23}, {"5\r", 23}, {"40\r", 40}, {"X\r", 23}};
  for (const auto& c : cases) {
    // 0 means no pause, so a length found later must come from this case's answer.
    board.user.page_length = 0;
    Dialogue d = defaults();
    ASSERT_TRUE(d.expect(kPrompt));
    d.type("PY");
    ASSERT_TRUE(d.expect("  <10-99>  [RETURN = 23]  />  "));
    d.type(c.typed);
    ASSERT_TRUE(d.expect(kPrompt));
    EXPECT_EQ(board.user.page_length, c.length) << c.typed;
    d.type("PN");
    ASSERT_TRUE(d.expect(kPrompt));
    EXPECT_EQ(board.user.page_length, 0);
    d.type("Q");
    ASSERT_TRUE(d.run_to_end());
  }
}

TEST_F(UserDefaultsTest, MacrosAreTypedInTheirVisibleForm) {
  board.user.macro1 = "OLD\r";
  Dialogue d = defaults();
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("M");
  ASSERT_TRUE(d.expect("\"OLD^M\""));
  ASSERT_TRUE(d.expect("(Q=Quit): "));
  d.type("E");
  ASSERT_TRUE(d.expect("Macro help."));
  ASSERT_TRUE(d.expect("OLD^M"));  // the current macro is the field's text
  // Ctrl-X empties the field first; otherwise the new text would be added to OLD^M. What is typed
  // is then converted: ^M becomes a carriage return and ^E becomes a space and an E.
  d.type("\x18HELLO^M^E\r");
  ASSERT_TRUE(d.expect("Do you wish to test out your macros now? [y/N]: "));
  d.type("N");
  ASSERT_TRUE(d.expect("(Q=Quit): "));
  EXPECT_EQ(board.user.macro1.trimmed(), "HELLO\r E");
  d.type("R");
  ASSERT_TRUE(d.expect("Macro help."));
  // Split into two literals because A and B are hex digits and would be read as part of the
  // escape.
  d.type(
      "\x18"
      "AB\r");  // two characters: unchanged
  // The offer to test the macros comes even when the text was too short to be stored.
  d.type("N");
  ASSERT_TRUE(d.expect("(Q=Quit): "));
  EXPECT_EQ(board.user.macro2.trimmed(), "");
  d.type("T");
  ASSERT_TRUE(d.expect("Macro test."));
  // The empty second line ends the macro test.
  d.type("anything\r\r");
  ASSERT_TRUE(d.expect("(Q=Quit): "));
  // The first Q leaves the macro editor and the second leaves the defaults.
  d.type("QQ");
  ASSERT_TRUE(d.run_to_end());
}

TEST_F(UserDefaultsTest, ChangingThePassword) {
  Dialogue d = defaults();
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("!");
  ASSERT_TRUE(d.expect("Enter your old password -> "));
  d.type("WRONG\r");
  ASSERT_TRUE(d.expect("That was incorrect!"));
  // A wrong old password goes back to the menu, so the option has to be chosen again.
  d.type("!");
  d.type("SECRET\r");
  ASSERT_TRUE(d.expect("Please choose your personal password, Max = 10 characters."));
  d.type("AB\r");
  ASSERT_TRUE(d.expect("Passwords must be at least three characters long."));
  d.type("NEWPASS\r");
  ASSERT_TRUE(d.expect("Is that correct? [y/N]: "));
  d.type("Y");
  ASSERT_TRUE(d.expect("Please re-enter the password for verification."));
  // One letter short of the first entry. A mismatch starts the choice over, including its Y,
  // instead of asking for the verification alone.
  d.type("NEWPAS\r");
  ASSERT_TRUE(d.expect("I am sorry, that was not correct.  Reenter your password."));
  d.type("NEWPASS\rY");
  d.type("NEWPASS\r");
  ASSERT_TRUE(d.expect("Password has been changed.."));
  EXPECT_EQ(board.user.password.trimmed(), "NEWPASS");
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

TEST_F(UserDefaultsTest, ExpertAndTheAnonymityOptions) {
  Dialogue d = defaults();
  ASSERT_TRUE(d.expect(kPrompt));
  d.type("X");
  ASSERT_TRUE(d.expect("Expert user mode is now [ON]!"));
  d.type("I");
  ASSERT_TRUE(d.expect("Reading is ON!"));
  ASSERT_TRUE(d.expect("About reading."));
  d.type("J");
  // The field works the other way round from the message: hide_readers is 1 when notices are OFF.
  ASSERT_TRUE(d.expect("Notices are OFF"));
  ASSERT_TRUE(d.expect(kPrompt));
  EXPECT_EQ(board.user.expert, 1);
  EXPECT_EQ(board.user.read_anonymously, 1);
  EXPECT_EQ(board.user.hide_readers, 1);
  d.type("Q");
  ASSERT_TRUE(d.run_to_end());
}

}  // namespace
}  // namespace tw::users
