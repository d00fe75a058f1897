// Scripted full-screen edit sessions with an ANSI caller at 2400 bps, run on the simulated PC,
// for caller_screen_test.py to draw with a terminal emulator. The first session types a
// greeting, a paragraph that wraps and a few cursor and function keys; the second edits a
// 45-line message: the cursor down and up through its pages, page keys, blanks typed over the
// end of a line, deletions and lines taken out and put in.
//
// The program writes, after every key, a frame: what the caller's terminal received for it (as a
// terminal that speaks UTF-8 gets it from the telnet line) and what the sysop's screen shows,
// which the caller's must match:
//   "BYTES n\n" n bytes "\nSCREEN\n" 24 rows of UTF-8, each ending in "\n", "CURSOR row col\n"
// and "END name\n" after each session.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "editor/editor.h"
#include "platform/core/cp437.h"
#include "platform/line/test_line.h"
#include "platform/modem/charset.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"
#include "support/dialogue.h"
#include "support/test_pc.h"

namespace {

void put(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

class Session {
 public:
  Session() {
    board_.call.text_rows = 24;
    board_.user.ansi = 1;
    board_.user.editor_mode = 6;
    test_pc_.screen().view_print(1, 24);
    line_.set_transmit_listener([this](uint8_t byte) { received_ += static_cast<char>(byte); });
    line_.set_carrier(true);
    ok_ = port_.PortOpen(1, 1024, 128) == 0;
    board_.call.remote_speed = 2400;
    board_.call.uart_base = port_.base();
  }
  [[nodiscard]] bool ok() const { return ok_; }

  // One editor run; `keys` are sent one key (one string) at a time, a frame after each.
  void run(std::string_view name, const tw::editor::EditRequest& request,
           const std::vector<std::string>& keys) {
    tw::testing::Dialogue d(
        test_pc_, [&](tw::platform::Pc&) { (void)tw::editor::edit_document(board_, request); });
    d.settle();
    frame();
    for (const std::string& key : keys) {
      line_.queue(key);
      d.changed();
      d.settle();
      frame();
    }
    put("END " + std::string(name) + "\n");
  }

  tw::board::Board& board() { return board_; }

 private:
  void frame() {
    std::string bytes;
    for (const char c : received_)
      tw::platform::append_board_byte_as_utf8(bytes, static_cast<uint8_t>(c));
    received_.clear();
    put("BYTES " + std::to_string(bytes.size()) + "\n" + bytes + "\nSCREEN\n");
    const tw::platform::Screen& screen = test_pc_.screen();
    for (int r = 1; r <= 24; ++r) {
      std::string row;
      for (const char c : screen.row_text(r))
        tw::platform::append_utf8(row, tw::platform::cp437_to_unicode(static_cast<uint8_t>(c)));
      put(row + "\n");
    }
    put("CURSOR " + std::to_string(screen.cursor_row()) + " " +
        std::to_string(screen.cursor_column()) + "\n");
  }

  tw::testing::TestPc test_pc_;
  tw::platform::TestLine& line_ = test_pc_.attach_test_line(1);
  tw::serial::PortDriver port_{test_pc_.pc()};
  tw::board::Board board_{test_pc_.pc(), port_};
  std::string received_;
  bool ok_ = false;
};

// Each byte of the text as a key of its own; escape sequences stay whole.
std::vector<std::string> keys_of(std::string_view text) {
  std::vector<std::string> keys;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 2 < text.size()) {
      size_t end = i + 2;
      while (end < text.size() && !(text[end] >= '@' && text[end] <= '~'))
        ++end;
      keys.emplace_back(text.substr(i, end - i + 1));
      i = end;
    } else {
      keys.emplace_back(1, text[i]);
    }
  }
  return keys;
}

std::vector<std::string> repeat(std::string_view key, int n) {
  return std::vector<std::string>(static_cast<size_t>(n), std::string(key));
}

void add(std::vector<std::string>& keys, const std::vector<std::string>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
}

}  // namespace

int main() {
  Session session;
  if (!session.ok()) return 1;

  std::vector<std::string> greeting = keys_of("Dear sysop,\r\r");
  for (int i = 0; i < 5; ++i)
    add(greeting,
        keys_of("Thanks for running this board, it is a fine place to spend an evening. "));
  add(greeting, keys_of("\x1b[A\x1b[A\x1b[F"));  // up twice, End
  add(greeting, {"\x1b[15~", "\x1bOP"});         // F5 and F1: nothing
  session.run("greeting", {.title = "Greetings", .label = tw::editor::kLabelMessage}, greeting);

  std::vector<std::string> old_message;
  for (int n = 1; n <= 45; ++n) {
    old_message.push_back("Line " + std::to_string(n) + " of the old message, " +
                          std::string(static_cast<size_t>(n % 7) * 5, '.') + " end");
  }
  std::vector<std::string> edits = repeat("\x1b[B", 30);  // down through two page turns
  add(edits, repeat("\x1b[A", 25));                       // and back up a page
  add(edits, repeat("\x1b[6~", 4));                       // Page Down to the end
  add(edits, repeat("\x1b[5~", 4));                       // and Page Up
  // Blanks typed over the end of a line in overwrite mode: they must clear what was there.
  add(edits, keys_of("\x1b[F\x16\x1b[D\x1b[D\x1b[D\x1b[D   \x16"));
  add(edits, keys_of("\x1b[B\x1b[H\x14\x14\x19\x02New words here\x7f\x7f\x7f\x07"));
  add(edits, keys_of("\x1b[B\x1b[F\x0b\x18\x0a"));  // undelete, blank a line, reflow off
  session.run("edits",
              {.title = "Old", .label = tw::editor::kLabelMessageEdit, .document = old_message},
              edits);
  return 0;
}
