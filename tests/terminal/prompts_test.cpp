/*
 * Queues keys on the local keyboard, calls one prompt or title function, then checks its result,
 * the text it wrote and the cells it drew. The keys have to be queued before the call, because the
 * function reads them while it runs. Screen text gathers in one string that the table tests clear
 * before each case, so that a count of prompts belongs to that case alone. Colours and columns are
 * read from the screen cells, as the gathered text carries no attributes.
 */
#include "terminal/prompts.h"

#include "terminal/input_line.h"
#include "terminal/output.h"
#include "terminal/titles.h"
#include "terminal_fixture.h"

namespace tw::terminal {
namespace {

class PromptsTest : public TerminalTest {
 protected:
  PromptsTest() {
    screen().set_text_listener([this](std::string_view b) { shown_ += b; });
  }
  // The search resumes one character past each match. The prompts counted here cannot overlap
  // themselves, so the result is how often the question was asked.
  [[nodiscard]] int count(std::string_view text) const {
    int n = 0;
    for (size_t at = shown_.find(text); at != std::string::npos; at = shown_.find(text, at + 1))
      ++n;
    return n;
  }
  std::string shown_;
};

TEST_F(PromptsTest, AskYesNo) {
  struct Case {
    std::string keys;
    Answer on_enter;
    bool result;
    std::string answer_shown;
    int prompts;
  };
  // The capital letter in the brackets marks what Enter means. In the last case x is no answer, so
  // the question comes a second time and Enter then takes yes.
  const Case cases[] = {
      {"\r", Answer::kNo, false, "[y/N]: No\n", 1}, {"\r", Answer::kYes, true, "[Y/n]: Yes\n", 1},
      {"y", Answer::kNo, true, "[y/N]: Yes\n", 1},  {"n", Answer::kYes, false, "[Y/n]: No\n", 1},
      {"x\r", Answer::kYes, true, "Yes\n", 2},
  };
  for (const Case& c : cases) {
    shown_.clear();
    type(c.keys);
    EXPECT_EQ(ask_yes_no(board, "Continue?", c.on_enter), c.result) << c.keys;
    EXPECT_NE(shown_.find(c.answer_shown), std::string::npos) << shown_;
    EXPECT_EQ(count("Continue? "), c.prompts) << c.keys;
  }
  // The question in yellow, the choices in reverse video.
  screen().locate(10, 1);
  type("y");
  (void)ask_yes_no(board, "Q?", Answer::kYes);
  // The cursor was left on row 10, so text on row 11 shows that a line break goes out first.
  // Column 4 is the opening bracket and column 9 the colon, already back in the normal attribute.
  EXPECT_EQ(cells(11, 1, 11), "Q? [Y/n]: Y");
  EXPECT_EQ(attr(11, 1), 0x0E);
  EXPECT_EQ(attr(11, 4), 0x70);
  EXPECT_EQ(attr(11, 9), 0x07);

  // Once the call is ending the answer is no, even where Enter would mean yes, and no key is
  // waited for.
  board.call.end_call(board::CallEnd::kCarrierLost);
  EXPECT_FALSE(ask_yes_no(board, "Continue?", Answer::kYes));
}

TEST_F(PromptsTest, BoxedTitleForAnAnsiCaller) {
  screen().locate(3, 1);
  boxed_title(board, "0123456789", 2, 6, BoxStyle::kWhole);
  const char h = static_cast<char>(196);
  EXPECT_EQ(row(3), std::string(80, ' '));
  // The box is 14 wide: 10 characters of text, a blank on each side and two borders. It starts at
  // 40 - 14 / 2 = column 33 and ends at column 46. Colour 2 gives the text 0x0E, colour 6 the
  // frame 0x09.
  EXPECT_EQ(cells(4, 33, 14), '\xda' + std::string(12, h) + '\xbf');
  EXPECT_EQ(cells(5, 33, 14), "\xb3 0123456789 \xb3");
  EXPECT_EQ(cells(6, 33, 14), '\xc0' + std::string(12, h) + '\xd9');
  EXPECT_EQ(cells(4, 32, 1), " ");
  EXPECT_EQ(attr(4, 33), 0x09);
  EXPECT_EQ(attr(5, 35), 0x0E);
  EXPECT_EQ(attr(5, 46), 0x09);
  EXPECT_EQ(screen().attribute(), 0x07);

  // Style 1 then style 3: one two-line box.
  screen().locate(10, 1);
  // The first call leaves the box open below and the second adds no top, so the rows join. The
  // sides line up because both texts have the same length: 3 + 4 = 7 wide, from column 40 - 7 / 2
  // = 37.
  boxed_title(board, "abc", 4, 0, BoxStyle::kTopAndMiddle);
  boxed_title(board, "def", 4, 0, BoxStyle::kMiddleAndBottom);
  EXPECT_EQ(cells(11, 37, 7), "\xda\xc4\xc4\xc4\xc4\xc4\xbf");
  EXPECT_EQ(cells(12, 37, 7), "\xb3 abc \xb3");
  EXPECT_EQ(cells(13, 37, 7), "\xb3 def \xb3");
  EXPECT_EQ(cells(14, 37, 7), "\xc0\xc4\xc4\xc4\xc4\xc4\xd9");
}

TEST_F(PromptsTest, BoxedTitleWithoutAnsiIsTheTextAlone) {
  board.user.ansi = 0;
  for (const BoxStyle style :
       {BoxStyle::kWhole, BoxStyle::kTopAndMiddle, BoxStyle::kMiddle, BoxStyle::kMiddleAndBottom}) {
    shown_.clear();
    boxed_title(board, "Title", 2, 6, style);
    // Only the styles that open a box put a blank line before the text; the others continue
    // directly under the line above.
    const bool top = style == BoxStyle::kWhole || style == BoxStyle::kTopAndMiddle;
    EXPECT_EQ(shown_, top ? "\nTitle\n" : "Title\n") << static_cast<int>(style);
  }
}

TEST_F(PromptsTest, CentredLine) {
  screen().locate(2, 1);
  centred_line(board, "middle", 5);  // 40 - 6 / 2 = column 37
  EXPECT_EQ(cells(2, 36, 8), " middle ");
  EXPECT_EQ(attr(2, 37), 0x0A);
  board.user.ansi = 0;
  shown_.clear();
  centred_line(board, "middle", 5);  // 39 - 3 blanks before it
  // The 36 blanks bring the text to column 37, the same place as for the ANSI caller.
  EXPECT_EQ(shown_, std::string(36, ' ') + "middle\n");
}

TEST_F(PromptsTest, FieldInputAlternatesRedAndBlue) {
  screen().locate(1, 1);
  type("abc\r");
  EXPECT_EQ(field_input(board, {.max_length = 10, .keep_case = true}), "abc");
  // The lead-in takes 6 columns, so the field of 10 covers columns 7 to 16: three typed letters
  // and seven fill characters. Column 12 is unused fill and has the field's colour too.
  EXPECT_EQ(cells(1, 1, 16), "   /> abc" + std::string(7, '\xfa'));
  EXPECT_EQ(attr(1, 7), 0x4F);
  EXPECT_EQ(attr(1, 12), 0x4F);
  EXPECT_EQ(screen().cursor_row(), 2);

  type("\r");
  // Enter alone keeps the initial text. Without keep_case the result is in capitals, though the
  // screen still shows it as given. A field of 78 gets the short lead-in and so ends at column 79.
  // It is blue because the colour alternates from one call to the next, so the order of these
  // calls matters.
  EXPECT_EQ(field_input(board, {.max_length = 78, .initial_text = "keep"}), "KEEP");
  EXPECT_EQ(cells(2, 1, 6), ">keep\xfa");
  EXPECT_EQ(attr(2, 2), 0x1F);

  board.user.ansi = 0;
  shown_.clear();
  type("z\r");
  EXPECT_EQ(field_input(board, {.max_length = 10, .keep_case = true}), "z");
  EXPECT_EQ(shown_, "   /> z\n");
}

TEST_F(PromptsTest, PressReturnWaitsForEnterOrSpace) {
  type("x ");
  press_return(board);
  // The x is refused and brings the prompt again; the space then ends the wait.
  EXPECT_EQ(count("Press [return] to continue .. "), 2);
  EXPECT_TRUE(pc->keyboard().empty());
}

TEST_F(PromptsTest, AskNumber) {
  struct Case {
    std::string keys;
    int32_t result;
    int prompts;
  };
  // Enter takes the lower limit and q gives 0. In the fourth case abc is no number and 13 is above
  // 12, so only the third answer counts; 12 itself is still in range.
  const Case cases[] = {
      {"\r", 3, 1}, {"7\r", 7, 1}, {"q\r", 0, 1}, {"abc\r13\r12\r", 12, 3}, {"2\r3\r", 3, 2},
  };
  for (const Case& c : cases) {
    shown_.clear();
    type(c.keys);
    EXPECT_EQ(ask_number(board, 3, 12), c.result) << c.keys;
    EXPECT_EQ(count("Enter starting number, {3-12} {CR=3}: "), c.prompts) << c.keys;
  }
  shown_.clear();
  // An empty range gives 0 at once, with no prompt and no key read.
  EXPECT_EQ(ask_number(board, 5, 4), 0);
  EXPECT_EQ(shown_, "");
}

TEST_F(PromptsTest, AskRange) {
  struct Case {
    std::string keys;
    NumberRange result;
    int start_prompts;
    int end_prompts;
  };
  // A refused number repeats only its own question: 600 is over the limit and asks for the start
  // again, while 50 lies below the start of 100 and asks for the end again. Quitting at either
  // question gives {0, 0}, even after a good start.
  const Case cases[] = {
      {"\r\r", {1, 500}, 1, 1},
      {"600\r\r\r", {1, 500}, 2, 1},
      {"100\r50\r\r", {100, 500}, 1, 2},
      {"100\r200\r", {100, 200}, 1, 1},
      {"q\r", {0, 0}, 1, 0},
      {"1e3\r", {0, 0}, 1, 0},
      {"5\rQ\r", {0, 0}, 1, 1},
  };
  for (const Case& c : cases) {
    shown_.clear();
    type(c.keys);
    EXPECT_EQ(ask_range(board, 1, 500), c.result) << c.keys;
    EXPECT_EQ(count("Enter starting number, [1-500 {CR = 1]: "), c.start_prompts) << c.keys;
    EXPECT_EQ(count("  Enter ending number, ["), c.end_prompts) << c.keys;
  }
  type("100\r\r");
  (void)ask_range(board, 1, 500);
  // The start just entered becomes the lower limit of the second question. The text still holds
  // the last case, but its start was 5, so it does not match.
  EXPECT_EQ(count("  Enter ending number, [100-500 {CR = 500]: "), 1);
}

TEST_F(PromptsTest, QuickLogoff) {
  screen().locate(1, 1);
  shown_.clear();
  type("x");
  quick_logoff(board);
  EXPECT_FALSE(board.call.ending());
  type("g");
  quick_logoff(board);
  EXPECT_TRUE(board.call.ending());
  EXPECT_EQ(board.call.end_reason(), board::CallEnd::kQuickLogoff);
  EXPECT_NE(shown_.find("Slash-X\nSlash-G\n"), std::string::npos);
}

TEST_F(PromptsTest, AskUntilAsksAgainUntilTheCheckTakesTheAnswer) {
  int asked = 0;
  const auto ask = [&] {
    ++asked;
    print_text(board, "Code? ");
    return get_line(board, {.max_length = 8, .line_break = true});
  };
  // The answer comes by reference, so that a correction made here reaches the caller of ask_until.
  // It arrives in capitals, as get_line was not told to keep the case; hence OFF matches a typed
  // off.
  const auto check = [&](std::string& answer) {
    if (answer == "OFF") {
      board.call.end_call(board::CallEnd::kLoggedOff);
      return refuse("not shown");
    }
    if (answer.empty()) return refuse();  // asked again without a word
    if (answer.size() < 3) return refuse("Too short.");
    answer += "!";  // a check may correct what it takes
    return accept();
  };
  shown_.clear();
  type("\rab\rabcd\r");
  EXPECT_EQ(ask_until(board, ask, check), "ABCD!");
  // Each question and each refusal starts with a line break. The empty answer therefore leaves
  // just a blank line between two questions, while "ab" also gets its message.
  EXPECT_EQ(shown_, "\nCode? \n\nCode? ab\n\nToo short.\n\nCode? abcd\n");

  // A check that ends the call: nothing is taken and the refusal is not shown.
  shown_.clear();
  type("off\r");
  EXPECT_EQ(ask_until(board, ask, check), std::nullopt);
  EXPECT_EQ(shown_, "\nCode? off\n");
  // Once the call is ending nothing is asked.
  asked = 0;
  EXPECT_EQ(ask_until(board, ask, check), std::nullopt);
  EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace tw::terminal
