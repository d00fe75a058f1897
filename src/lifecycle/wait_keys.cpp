// The sysop's keys on the wait screen: the command list, the local logons, the caller log, the
// DOS shell and quitting.
#include "board/board.h"
#include "board/store_access.h"
#include "lifecycle/wait_screen.h"
#include "platform/line/line_backend.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"
#include "store/kit/number_text.h"
#include "store/system/counters_file.h"
#include "sysop/caller_log_view.h"
#include "sysop/console_shell.h"
#include "terminal/colour_codes.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/response_range.h"
#include "terminal/text_display.h"
#include "terminal/titles.h"

namespace tw::lifecycle {
namespace {

using terminal::colour;

// A port speed of zero in the configuration stands for a board without a modem. The code below
// that touches the port or the line asks this first.
bool has_modem(const board::Board& b) {
  return b.config.port_speed != 0;
}

// Dropping DTR tells the modem that nobody is ready to take a call while the sysop is busy. It
// stays down until wait_screen_start opens the port again and raises it.
void lower_dtr(board::Board& b) {
  if (has_modem(b)) b.port.PortSetDtr(0);
}

// The modem control register's DTR bit.
constexpr uint16_t kModemControlRegister = 4;
constexpr uint8_t kDtrBit = 0x01;

}  // namespace

// commands_shown holds the state of the toggle: zero draws the list, anything else clears the
// screen. Other commands that clear the screen must reset it to zero, or the next SPACE would wipe
// a list that is no longer there.
void toggle_command_list(board::Board& b) {
  platform::Screen& screen = b.pc.screen();
  if (b.call.commands_shown != 0) {
    screen.cls();
    b.call.commands_shown = 0;
    return;
  }
  b.call.commands_shown = 1;
  screen.cls();
  screen.locate(2, 1);
  terminal::centred_line(b, " " + b.config.board_name + " ", 7);
  terminal::new_line(b);
  terminal::new_line(b);
  terminal::show_response_range(b, 335, 349);
  const store::SystemCounters& c = b.counters;
  terminal::centred_line(b,
                         "There are currently " + store::signed_form(c.user_count) +
                             "  users and " + store::signed_form(c.caller_number) + "  calls.",
                         2);
  if (c.caller_log_count != 0) {
    terminal::centred_line(
        b, "There are " + store::signed_form(c.caller_log_count) + "  call(s) in the log.", 2);
  }
  terminal::centred_line(b, "Last call: " + c.last_call_stamp, 2);
  // The fingerprint SSH callers check the board's host key against, whole, for the sysop to
  // publish.
  if (const platform::LineBackend* line = has_modem(b) ? b.pc.line(b.config.com_port) : nullptr) {
    // An empty fingerprint means the line has none to show, and the row is left out.
    if (const std::string key = line->ssh_fingerprint(); !key.empty()) {
      terminal::centred_line(b, "SSH host key " + key, 2);
    }
  }
  screen.locate(1, 1);
}

void prepare_local_logon(board::Board& b) {
  b.pc.screen().cls();
  b.pc.screen().locate(b.call.text_rows, 1);
  terminal::print_line(b, colour(5) + "Local logon!" + colour(0));
  // The default is No, so the hook is touched only on a clear yes. ATH1 takes the line off the
  // hook, and callers then find it busy during the local logon.
  if (has_modem(b) && terminal::ask_yes_no(b, "Take phone off the hook?", terminal::Answer::kNo)) {
    terminal::print_text(b, "\rPlease wait .. ");
    modem_send(b, "ATH1\r");
    terminal::print_line(b, "Done!");
  }
}

void show_caller_log(board::Board& b) {
  // DTR goes down before the log is shown; handle_key runs wait_screen_start afterwards, which
  // brings the modem back.
  lower_dtr(b);
  b.pc.screen().cls();
  if (b.counters.caller_log_count != 0) {
    (void)sysop::show_caller_log_and_offer_clear(b);
  } else {
    b.pc.screen().locate(9, 1);
    terminal::boxed_title(b, "The caller log is empty right now..!", 4, 4,
                          terminal::BoxStyle::kWhole);
    terminal::new_line(b);
    terminal::press_return(b);
  }
  b.call.carry_on();
  b.call.commands_shown = 0;
}

void dos_shell(board::Board& b) {
  // When the shell is not on offer, DTR and the screen are left alone here.
  if (!sysop::console_shell_offered(b)) {
    b.call.commands_shown = 0;
    return;
  }
  lower_dtr(b);
  platform::Screen& screen = b.pc.screen();
  screen.cls();
  screen.locate(1, 1);
  terminal::print_line(b, "Type   EXIT\x11\xC4\xD9  to return to Tarnwick BBS.");
  terminal::new_line(b);
  sysop::run_console_shell(b);
  b.call.commands_shown = 0;
}

void quit_board(board::Board& b) {
  if (has_modem(b)) {
    b.port.PortSetDtr(0);
    // The base address is taken before the close, so that the register write below does not depend
    // on what closing leaves in the call state.
    const uint16_t base = b.call.uart_base;
    b.port.PortClose();
    // The close gives the modem control register back as it was found; DTR goes off anyway.
    if (base != 0) {
      const auto mcr = static_cast<uint16_t>(base + kModemControlRegister);
      // Read, mask and write back, so that only bit 0 changes: a value of 0x0B goes out as 0x0A
      // and the other outputs keep their state.
      b.pc.io().out(mcr, static_cast<uint8_t>(b.pc.io().in(mcr) & ~kDtrBit));
    }
  }
  platform::Screen& screen = b.pc.screen();
  screen.cls();
  // One row above the bottom, so the line end after the message moves the cursor down without
  // scrolling the text window.
  screen.locate(b.call.text_rows - 1, 1);
  terminal::print_line(b, "Thank you for using Tarnwick BBS.");
  // Files are closed last and on both paths, with a modem or without.
  b.open.close_all();
}

}  // namespace tw::lifecycle
