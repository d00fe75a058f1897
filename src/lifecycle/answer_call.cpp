// The first steps of a remote call, before any logon text: the port rate, the connect line on
// the local screen, the minimum-speed refusal and the ANSI question.
#include "board/board.h"
#include "lifecycle/call_flow.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"
#include "store/kit/number_text.h"
#include "terminal/output.h"
#include "terminal/prompts.h"

namespace tw::lifecycle {

bool answer_remote_call(board::Board& b) {
  board::CallState& call = b.call;
  const int16_t speed = *call.remote_speed;  // only a remote call is answered
  if (call.rate_locked) {
    call.port_rate = b.config.port_speed;
  } else {
    call.port_rate = speed;
    b.port.PortSetSpeed(speed);
  }
  b.port.PortFlushRx();

  platform::Screen& screen = b.pc.screen();
  screen.color(10, 0);
  screen.new_line();
  screen.print(" User connected at:" + store::signed_form(speed) + " Baud");
  screen.new_line();
  screen.new_line();
  screen.color(7, 0);

  if (speed < b.config.minimum_speed) {
    terminal::new_line(b);
    terminal::new_line(b);
    terminal::print_line(b, "I am sorry, but you can not connect to");
    terminal::print_line(
        b, "this BBS at any speed under" + store::signed_form(b.config.minimum_speed) + " baud.");
    call.end_call(board::CallEnd::kTurnedAway);
    return false;
  }
  if (speed > 300)
    b.user.ansi =
        terminal::ask_yes_no(b, "Can you see ANSI graphics?", terminal::Answer::kNo) ? 1 : 0;
  b.user.page_length = 23;
  return true;
}

}  // namespace tw::lifecycle
