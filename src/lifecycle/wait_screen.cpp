// The wait screen: the modem initialised, then a loop that blocks until a key or a byte from
// the modem arrives, collects the modem's messages and acts on them and on the sysop's keys.
#include "lifecycle/wait_screen.h"
#include "board/call_time.h"
#include "board/store_access.h"

#include <cctype>
#include <cmath>

#include "board/board.h"
#include "lifecycle/call_flow.h"
#include "lifecycle/echomail_rounds.h"
#include "lifecycle/modem_messages.h"
#include "lifecycle/start_up.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"
#include "store/kit/text_case.h"
#include "store/kit/time_helpers.h"
#include "store/users/user_file.h"
#include "terminal/colour_codes.h"
#include "terminal/line_waits.h"
#include "terminal/output.h"

namespace tw::lifecycle {
namespace {

bool has_modem(const board::Board& b) {
  return b.config.port_speed != 0;
}

// Clears the left 40 columns only, which is room enough for the 32 characters of the modem line
// with a one-digit port number. The rest of the row is kept.
void blank_top_line(board::Board& b) {
  platform::Screen& screen = b.pc.screen();
  screen.fill(1, 1, 40, ' ', screen.attribute());
  screen.locate(1, 1);
}

// One modem message, or the key that interrupted it.
struct Collected {
  std::string message;
  std::string key;
};

// Gathers bytes until the collector reports a whole message, the line has been quiet for too long,
// or a key is pressed. With a key set, the message may be only a part, and wait_for_call does not
// use it.
Collected collect_message(board::Board& b) {
  platform::Pc& pc = b.pc;
  ModemMessageCollector collector;
  // The quiet time counts from entry at first, so the loop ends even if no byte can be read.
  double last_byte = pc.clock().timer();
  Collected out;
  for (;;) {
    bool complete = false;
    if (b.port.PortRxCount() > 0) {
      // One byte is taken per pass, so the keyboard is looked at between bytes and a steady stream
      // from the modem cannot shut the sysop out.
      const std::string byte = b.port.PortReadChar();
      if (!byte.empty()) complete = collector.add(byte[0]);
      last_byte = pc.clock().timer();
    }
    out.key = store::ucase(pc.keyboard().inkey());
    if (!out.key.empty() || complete) break;
    const double quiet = store::elapsed(pc.clock(), last_byte);
    if (quiet > ModemMessageCollector::kQuietSeconds) break;
    if (b.port.PortRxCount() == 0) {
      // Sleeps for what is left of the quiet time: with 0.25 seconds to go that is 250 ms.
      // Rounding up avoids waking just too early, and the floor of 1 ms covers the case where
      // quiet equals the limit exactly, which the test above lets through.
      const double left_ms = std::ceil((ModemMessageCollector::kQuietSeconds - quiet) * 1000.0);
      pc.wait(static_cast<int>(std::max(1.0, left_ms)));
    }
  }
  out.message = collector.text();
  return out;
}

enum class Step { kStay, kLeave };

// A key on the wait screen; kLeave with the outcome set when the wait is over.
Step handle_key(board::Board& b, const std::string& key, WaitOutcome& outcome) {
  if (key.size() != 1) return Step::kStay;  // extended keys do nothing here
  switch (key[0]) {
    case ' ':
      toggle_command_list(b);
      break;
    case 'Q':
      quit_board(b);
      outcome = WaitOutcome::kQuit;
      return Step::kLeave;
    case 'L':
    case 'T':
      // Both keys share the same preparation; only the outcome differs, and answer_calls picks the
      // road from it.
      prepare_local_logon(b);
      outcome = key[0] == 'L' ? WaitOutcome::kLocalLogon : WaitOutcome::kSysopLogon;
      return Step::kLeave;
    case 'V':
      show_caller_log(b);
      // The log view has cleared the screen and lowered DTR, so the wait screen and the modem are
      // set up afresh. The same holds after the shell.
      wait_screen_start(b);
      break;
    case 'S':
      // Answers by hand, with or without a RING. The wait goes on, because the connection itself
      // is reported later as a modem message.
      if (has_modem(b)) answer_ring(b);
      break;
    case 'D':
      dos_shell(b);
      wait_screen_start(b);
      break;
    default:
      break;
  }
  return Step::kStay;
}

// A complete modem message; kLeave on a connection.
Step handle_message(board::Board& b, const std::string& message) {
  switch (classify_modem_message(message, b.config.modem_init)) {
    case ModemMessage::kConnect: {
      const ConnectSpeed speed = connect_speed(message);
      // The speed is stored first, so the call's state already counts as having a remote speed
      // when the terminal type is noted.
      b.call.remote_speed = speed.speed;
      note_terminal_type(b);
      if (!speed.logged_text.empty()) {
        b.activity.set(terminal::colour(4) + speed.logged_text + terminal::colour(0) +
                       std::string(1, board::ActivityLog::kEndMarker));
      }
      return Step::kLeave;
    }
    case ModemMessage::kRing:
      // Bytes still waiting are thrown out before ATA is sent, so that what is read next is not
      // the tail of the ring message.
      b.port.PortFlushRx();
      answer_ring(b);
      break;
    case ModemMessage::kUnexpected:
      b.port.PortFlushRx();
      modem_send(b, "AT\r");
      blank_top_line(b);
      break;
    case ModemMessage::kIgnored:
      break;
  }
  return Step::kStay;
}

}  // namespace

void modem_send(board::Board& b, std::string_view text) {
  // A modem that stops taking commands gets the next "AT" later; nothing more to do here.
  (void)terminal::send_in_pieces(b, text);
}

// Sends the answer command and returns at once. The modem's reply comes back through
// collect_message and handle_message, and only a connect message there ends the wait.
void answer_ring(board::Board& b) {
  b.pc.screen().locate(1, 1);
  terminal::print_text(b, "Ring detected!");
  modem_send(b, "ATA\r");
}

// The order matters: the port is opened and given its line settings and speed before DTR goes up
// and the first command is sent. It runs at the start of each wait and again after the V and D
// keys, so it must work on a port that was in use before.
void wait_screen_start(board::Board& b) {
  platform::Screen& screen = b.pc.screen();
  screen.cls();
  if (has_modem(b)) {
    (void)b.port.PortOpen(b.config.com_port, 1024, 128);
    b.port.PortSetLine("N", 8, 1);
    b.port.PortSetSpeed(b.config.port_speed);
    // Kept in step with the speed just given to the port.
    b.call.port_rate = b.config.port_speed;
    b.port.PortSetDtr(1);
    // The pauses give the modem time to notice DTR, and then to finish with the plain AT before
    // the configured init string arrives.
    board::WaitSeconds(b.pc, 1);
    modem_send(b, "AT\r");
    board::WaitSeconds(b.pc, 1);
    modem_send(b, b.config.modem_init + "\r");
    screen.locate(1, 1);
    terminal::print_text(
        b, "Modem - COM" + std::to_string(b.config.com_port) + ": [SPACE] = commands");
  } else {
    terminal::print_text(b, "Modem not installed!");
  }
  board::WaitSeconds(b.pc, 1);
  blank_top_line(b);
}

// Each pass looks at the keyboard first, then at the modem, then at a stop request, and sleeps
// only when none of them has anything. A key therefore wins over a waiting modem message, which
// stays in the ring for a later pass.
WaitOutcome wait_for_call(board::Board& b) {
  wait_screen_start(b);
  EchomailRounds echomail(b);
  WaitOutcome outcome = WaitOutcome::kQuit;
  for (;;) {
    std::string key = store::ucase(b.pc.keyboard().inkey());
    if (key.empty() && has_modem(b) && b.port.PortRxCount() > 0) {
      Collected collected = collect_message(b);
      if (collected.key.empty()) {
        if (handle_message(b, collected.message) == Step::kLeave) return WaitOutcome::kConnected;
        continue;
      }
      key = std::move(collected.key);  // the partial message is dropped
    }
    // The service manager's stop is the sysop's Q.
    if (key.empty() && b.pc.stop_requested()) key = "Q";
    if (key.empty()) {
      // The sleep is capped by the echomail timer, so a round that falls due is run even if no key
      // or byte arrives. Rounds start only from this idle branch.
      b.pc.wait(echomail.wait_limit_ms());
      echomail.run_when_due();
      continue;
    }
    if (handle_key(b, key, outcome) == Step::kLeave) return outcome;
  }
}

std::optional<platform::ProgramEnd> answer_calls(board::Board& b) {
  switch (wait_for_call(b)) {
    case WaitOutcome::kQuit:
      return platform::ProgramEnd::exit(0);
    case WaitOutcome::kConnected:
    case WaitOutcome::kLocalLogon:
      logon_entry(b);
      break;
    case WaitOutcome::kSysopLogon:
      // The sysop's logon skips logon_entry: account 1 is set as current and its record is read
      // into the work copy, which post_logon_sequence is told to start from. The read must come
      // first.
      b.call.account_number = 1;
      board::read_user(b, 1, b.work);
      post_logon_sequence(b, PostLogonEntry::kFromWorkCopy);
      break;
  }
  return std::nullopt;
}

}  // namespace tw::lifecycle
