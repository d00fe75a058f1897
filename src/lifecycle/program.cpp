/*
 * Joins the pieces of one run: it builds the board, installs the hooks that other modules supply,
 * and only then hands control to the start-up.
 */
#include "lifecycle/program.h"

#include "board/board.h"
#include "lifecycle/call_flow.h"
#include "mail/send_letter.h"
#include "platform/pc/pc.h"
#include "sysop/sysop_services.h"

namespace tw::lifecycle {

platform::ProgramEnd program_entry(platform::Pc& pc, serial::PortDriver& port,
                                   const board::HostAllowances& host) {
  board::Board board(pc, port);
  board.host = host;
  board.redraw_status = [](board::Board& b) { StatusLine(b); };
  mail::install_send_letter(board);
  sysop::install_sysop_services(board);
  return start_up(board);
}

platform::Program board_program(serial::PortDriver& port, const board::HostAllowances& host) {
  // The driver is captured by reference and must outlive the returned program; the allowances are
  // copied.
  return [&port, host](platform::Pc& pc) { return program_entry(pc, port, host); };
}

}  // namespace tw::lifecycle
