// HangUp: the end of a remote call on the modem. Every wait in it is bounded: the UART's
// transmit register and the modem's clear-to-send get the output path's limits (a minute
// each), the transmit ring one minute without progress; when one runs out the escape
// sequence is skipped and DTR is dropped at once, which hangs up any modem.
#include "board/board.h"
#include "board/call_time.h"
#include "lifecycle/call_flow.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"
#include "store/kit/time_helpers.h"
#include "terminal/line_waits.h"
#include "terminal/output.h"

namespace tw::lifecycle {

void HangUp(board::Board& b) {
  if (!b.call.remote()) return;
  board::WaitSeconds(b.pc, 1);
  b.port.PortFlushRx();
  if (b.port.PortCarrier() == 0) return;

  // What is still in the ring ("Bye...") goes out before the line is dropped.
  const bool line_ok = terminal::wait_transmit_drained(b) && terminal::wait_transmit_ready(b) &&
                       (!b.call.rate_locked || terminal::wait_clear_to_send(b));
  if (line_ok && b.config.escape_hang_up != 0) {
    board::WaitSeconds(b.pc, 2);
    terminal::send_remote(b, "\x02\x02\x02");
    board::WaitSeconds(b.pc, 2);
    terminal::send_remote(b, "ATH0");
    terminal::send_remote(b, "\r");
    board::WaitSeconds(b.pc, 1);
    b.port.PortSetDtr(0);
    return;
  }
  b.port.PortSetDtr(0);
  board::WaitSeconds(b.pc, 2);
}

}  // namespace tw::lifecycle
