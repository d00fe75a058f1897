/*
 * Holds one SSH caller's state and translates bytes both ways. A pty request counts only before
 * begin(), and the terminal type it hands to the charset bears on how later bytes are treated.
 * from_caller() carries state from one call to the next.
 */
#include "platform/modem/ssh_session.h"

#include <algorithm>

namespace tw::platform {

namespace {

int window_side(int n) {
  return std::clamp(n, 0, SshSession::kMaxWindowSide);
}

}  // namespace

void SshSession::set_user(std::string_view name) {
  user_ = printable_name(name, kMaxUserName);
}

bool SshSession::request_pty(std::string_view terminal_type, int columns, int rows) {
  if (began_) return false;
  pty_ = true;
  terminal_type_ = printable_name(terminal_type, kMaxTerminalType);
  change_window(columns, rows);
  charset_.terminal_named(terminal_type_);
  return true;
}

void SshSession::change_window(int columns, int rows) {
  columns_ = window_side(columns);
  rows_ = window_side(rows);
}

bool SshSession::begin() {
  if (began_) return false;
  began_ = true;
  return true;
}

void SshSession::from_caller(std::string_view bytes, std::string& board) {
  // Without a pty this shortcut is not taken even for code page 437, as line ends still need
  // folding.
  if (transparent_ || (pty_ && !charset_.utf8())) {
    board.append(bytes);
    return;
  }
  for (const char c : bytes) {
    auto b = static_cast<uint8_t>(c);
    if (!pty_) {
      const bool line_feed = b == '\n';
      // The CR of this pair has already gone to the board, perhaps in an earlier call.
      if (line_feed && after_cr_) {
        after_cr_ = false;
        continue;
      }
      // Taken before the LF is rewritten, so LF LF gives two CRs, not one.
      after_cr_ = b == '\r';
      if (line_feed) b = '\r';
    }
    if (!charset_.utf8()) {
      board.push_back(static_cast<char>(b));
    } else if (const auto cp437 = charset_.from_caller(b)) {
      board.push_back(static_cast<char>(*cp437));
    }
  }
}

void SshSession::to_caller(std::string_view board_bytes, std::string& wire) const {
  if (transparent_) {
    wire.append(board_bytes);
  } else {
    charset_.to_caller(board_bytes, wire);
  }
}

}  // namespace tw::platform
