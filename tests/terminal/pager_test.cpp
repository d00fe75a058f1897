#include "terminal/pager.h"

#include <deque>

#include "terminal_fixture.h"

namespace tw::terminal {
namespace {

class PagerTest : public TerminalTest {
 protected:
  PagerTest() {
    screen().set_text_listener([this](std::string_view bytes) { shown_ += bytes; });
    // Each time the board waits for a key, the next scripted answer arrives (a local key, or
    // with the prefix "remote:" a byte from the caller). Waits for the line to take the output
    // are not waits for a key: the answer is kept until the transmitter is idle.
    test_pc.set_idle_handler([this](int timeout_ms) {
      if (answers_.empty() || !transmitter_idle()) {
        ASSERT_GE(timeout_ms, 0);
        clock().advance_ms(timeout_ms);
        return;
      }
      const std::string answer = answers_.front();
      answers_.pop_front();
      if (answer.rfind("remote:", 0) == 0) {
        line.queue(answer.substr(7));
      } else {
        type(answer);
      }
    });
  }

  bool transmitter_idle() {
    constexpr uint8_t kTransmitterEmpty = 0x40;
    return port.PortTxCount() == 0 &&
           (pc->io().in(static_cast<uint16_t>(port.base() + 5)) & kTransmitterEmpty);
  }

  // Shows lines L01, L02, ... through the pager until it says stop; returns how many it took.
  int listing(int lines, int16_t abort_flag, int16_t& counter, bool raw = false) {
    for (int i = 1; i <= lines; ++i) {
      const std::string text = (i < 10 ? "L0" : "L") + std::to_string(i);
      paged_line(board, text, abort_flag, raw, counter);
      if (counter < 0) return i;
    }
    return lines;
  }
  // The lines shown before the first More prompt in the local transcript, from `from` on.
  [[nodiscard]] size_t find(std::string_view text, size_t from = 0) const {
    return shown_.find(text, from);
  }

  std::string shown_;
  std::deque<std::string> answers_;
};

TEST_F(PagerTest, MorePromptsAfterAFullPage) {
  board.user.page_length = 23;
  answers_ = {"x", ">", "q"};
  int16_t counter = 1;  // as a file display starts it
  EXPECT_EQ(listing(100, kMayAbort, counter), 46);
  EXPECT_EQ(counter, -1);
  const std::string prompt = ": More, [Q]/Abort :";
  // 22 lines before the first prompt, 23 before the second, then exactly one more.
  const size_t first = find(prompt);
  EXPECT_NE(find("L22\n"), std::string::npos);
  EXPECT_LT(find("L22\n"), first);
  EXPECT_GT(find("L23\n"), first);
  const size_t second = find(prompt, first + 1);
  EXPECT_LT(find("L45\n"), second);
  EXPECT_GT(find("L46\n"), second);
  const size_t third = find(prompt, second + 1);
  EXPECT_LT(find("L46\n"), third);
  EXPECT_EQ(find(prompt, third + 1), std::string::npos);
  EXPECT_GT(find("Aborted!\n"), third);
  EXPECT_EQ(find("L47"), std::string::npos);
}

TEST_F(PagerTest, QAtANoAbortPromptGoesOnWithAFullPage) {
  board.user.page_length = 10;
  answers_ = {"q", "q"};
  int16_t counter = 0;
  EXPECT_EQ(listing(25, kNoAbort, counter), 25);
  EXPECT_EQ(counter, 5);
  const size_t first = find(": More, No abort :");
  EXPECT_LT(find("L10\n"), first);
  EXPECT_GT(find("L11\n"), first);
  EXPECT_NE(find(": More, No abort :", first + 1), std::string::npos);
  EXPECT_EQ(find("Aborted!"), std::string::npos);
}

TEST_F(PagerTest, PageLengthZeroNeverPromptsButTheSpaceBarStops) {
  board.user.page_length = 0;
  int16_t counter = 0;
  EXPECT_EQ(listing(60, kMayAbort, counter), 60);
  EXPECT_EQ(find("More"), std::string::npos);

  type(" ");
  counter = 0;
  EXPECT_EQ(listing(60, kNoAbort, counter), 1);  // a local space stops even a no-abort output
  EXPECT_EQ(counter, -2);
}

TEST_F(PagerTest, ARemoteSpaceOnlyStopsAnAbortableOutput) {
  go_remote();
  board.user.page_length = 0;
  int16_t counter = 0;
  line.queue("  ");
  pc->wait(0);
  EXPECT_EQ(listing(5, kNoAbort, counter), 5);
  EXPECT_EQ(port.PortRxCount(), 0) << "the rest of what the caller typed is dropped";
  line.queue(" ");
  pc->wait(0);
  EXPECT_EQ(listing(5, kMayAbort, counter), 1);
  EXPECT_EQ(counter, -2);
}

TEST_F(PagerTest, PauseWaitsForAnyKey) {
  board.user.page_length = 0;
  answers_ = {"z"};
  type("s");
  int16_t counter = 0;
  EXPECT_EQ(listing(3, kMayAbort, counter), 3);
  EXPECT_TRUE(answers_.empty()) << "the output did not pause";
}

TEST_F(PagerTest, TheCallerSeesEachPromptFormByteForByte) {
  go_remote();
  board.user.page_length = 1;
  struct Case {
    int16_t ansi;
    bool raw;
    int16_t abort_flag;
    std::string prompt;
    std::string removal;
  };
  const std::string bs19(19, '\b');
  const Case cases[] = {
      {1, true, kMayAbort, "\x1b[0m:\x1b[7m More, [Q]/Abort \x1b[0m:", "\x1b[19D\x1b[K"},
      {1, true, kNoAbort, "\x1b[0m:\x1b[7m More, No abort \x1b[0m:", "\x1b[18D\x1b[K"},
      {0, true, kMayAbort, ": More, [Q]/Abort :", bs19 + std::string(19, ' ') + bs19},
      {1, false, kMayAbort, "\x1b[0m:\x1b[0;7m More, [Q]/Abort \x1b[0m:", "\x1b[19D\x1b[K"},
      {0, false, kNoAbort,
       ": More, No abort :", std::string(18, '\b') + std::string(18, ' ') + std::string(18, '\b')},
  };
  for (const Case& c : cases) {
    board.user.ansi = c.ansi;
    (void)received();
    answers_ = {"remote:x"};
    int16_t counter = 0;
    paged_line(board, "line", c.abort_flag, c.raw, counter);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(received(), "line\r\n" + c.prompt + c.removal) << c.prompt;
  }

  // The abort notice, raw for an ANSI caller and in colour 4 otherwise.
  board.user.ansi = 1;
  answers_ = {"remote:Q"};
  int16_t counter = 0;
  paged_line(board, "art", kMayAbort, true, counter);
  EXPECT_EQ(counter, -1);
  EXPECT_EQ(received(),
            "art\r\n\x1b[0m:\x1b[7m More, [Q]/Abort \x1b[0m:\x1b[19D\x1b[K"
            "\x1b[0;31;1mAborted!\x1b[0m\r\n");
  answers_ = {"remote:q"};
  counter = 0;
  paged_line(board, "text", kMayAbort, false, counter);
  EXPECT_EQ(received(),
            "text\r\n\x1b[0m:\x1b[0;7m More, [Q]/Abort \x1b[0m:\x1b[19D\x1b[K"
            "\x1b[0;31;1mAborted!\x1b[0m\r\n");
}

TEST_F(PagerTest, LocalPromptIsRemovedFromTheScreen) {
  board.user.page_length = 1;
  screen().locate(4, 1);
  answers_ = {"x"};
  int16_t counter = 0;
  paged_line(board,
             "\x03"
             "2gold",
             kMayAbort, false, counter);
  EXPECT_EQ(cells(4, 1, 4), "gold");
  EXPECT_EQ(attr(4, 1), 0x0E);
  EXPECT_EQ(row(5), std::string(80, ' '));
  EXPECT_EQ(screen().cursor_row(), 5);
  EXPECT_EQ(screen().cursor_column(), 1);
}

TEST_F(PagerTest, RawLinesGoToTheConsoleDeviceAndAnsiLinesAreNotCounted) {
  go_remote();
  board.user.page_length = 2;
  int16_t counter = 0;
  paged_line(board, "\x1b[1;31mRed", kMayAbort, true, counter);
  paged_line(board, "two", kMayAbort, true, counter);
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(received(), "\x1b[1;31mRed\r\ntwo\r\n");
  // The console device drew the escape sequence locally.
  EXPECT_EQ(cells(1, 1, 3), "Red");
  EXPECT_EQ(attr(1, 1), 0x0C);
  answers_ = {"remote:x"};
  paged_line(board, "three", kMayAbort, true, counter);
  EXPECT_EQ(counter, 0);
  EXPECT_TRUE(answers_.empty());
}

TEST_F(PagerTest, LostCarrierStopsTheOutput) {
  go_remote();
  board.user.page_length = 0;
  int16_t counter = 0;
  EXPECT_EQ(listing(3, kMayAbort, counter), 3);
  line.set_carrier(false);
  pc->wait(0);
  EXPECT_EQ(listing(3, kMayAbort, counter), 1);
  EXPECT_EQ(counter, -2);
}

TEST_F(PagerTest, TheCallEndingAtAMorePromptStopsTheOutput) {
  board.user.page_length = 2;
  int16_t counter = 0;
  // No key: the inactivity time-out ends the call at the prompt.
  EXPECT_EQ(listing(10, kMayAbort, counter), 2);
  EXPECT_EQ(counter, -1);
  EXPECT_TRUE(board.call.ending());
}

TEST_F(PagerTest, TextBlockLinesUpToTheLastCarriageReturn) {
  std::string block =
      "skip\rone\r\x03"
      "4two\rleft over";
  block.resize(store::kTextBlockSize, ' ');
  int32_t position = 6;
  int16_t counter = 0;
  show_text_block(board, block, false, position, counter);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(shown_, "one\ntwo\n");
  EXPECT_EQ(attr(2, 1), 0x0C);

  // A full page stops it; the position is where the next line starts.
  board.user.page_length = 1;
  answers_ = {"q"};
  position = 1;
  counter = 0;
  show_text_block(board, block, false, position, counter);
  EXPECT_EQ(counter, -1);
  EXPECT_EQ(position, 6);
}

}  // namespace
}  // namespace tw::terminal
