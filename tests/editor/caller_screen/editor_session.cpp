// A scripted full-screen edit session with an ANSI caller at 2400 bps, run on the simulated PC:
// the caller types a greeting, a paragraph that wraps and a few cursor and function keys. The
// program writes what the caller's terminal received to standard output, as a terminal that
// speaks UTF-8 gets it from the telnet line, for caller_screen_test.py to draw with a terminal
// emulator.
#include <cstdio>
#include <string>
#include <string_view>

#include "board/board.h"
#include "editor/editor.h"
#include "platform/line/test_line.h"
#include "platform/modem/charset.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"
#include "support/dialogue.h"
#include "support/test_pc.h"

int main() {
  tw::testing::TestPc test_pc;
  tw::platform::TestLine& line = test_pc.attach_test_line(1);
  tw::serial::PortDriver port(test_pc.pc());
  tw::board::Board board(test_pc.pc(), port);
  board.call.text_rows = 24;
  board.user.ansi = 1;
  board.user.editor_mode = 6;
  test_pc.screen().view_print(1, 24);

  std::string received;
  line.set_transmit_listener([&](uint8_t byte) { received += static_cast<char>(byte); });
  line.set_carrier(true);
  if (port.PortOpen(1, 1024, 128) != 0) return 1;
  board.call.connect_speed = 2400;
  board.call.uart_base = port.base();
  {
    tw::testing::Dialogue d(test_pc, [&](tw::platform::Pc&) {
      (void)tw::editor::edit_document(board,
                                      {.title = "Greetings", .label = tw::editor::kLabelMessage});
    });
    const auto types = [&](std::string_view bytes) {
      line.queue(bytes);
      d.changed();
      d.settle();
    };
    types("Dear sysop,\r\r");
    for (int i = 0; i < 5; ++i)
      types("Thanks for running this board, it is a fine place to spend an evening. ");
    types("\x1b[A\x1b[A\x1b[F");  // up twice, End
    types("\x1b[15~\x1bOP");      // F5 and F1: nothing
  }
  std::string out;
  for (const char c : received)
    tw::platform::append_board_byte_as_utf8(out, static_cast<uint8_t>(c));
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
