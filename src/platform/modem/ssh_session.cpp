#include "platform/modem/ssh_session.h"

#include <algorithm>

namespace tw::platform {

namespace {

// The printable ASCII of outside text, without blanks, at most `limit` of it.
std::string printable(std::string_view text, size_t limit) {
  std::string kept;
  for (const char c : text) {
    if (kept.size() >= limit) break;
    if (c > ' ' && c < 0x7F) kept.push_back(c);
  }
  return kept;
}

int window_side(int n) {
  return std::clamp(n, 0, SshSession::kMaxWindowSide);
}

}  // namespace

void SshSession::set_user(std::string_view name) {
  user_ = printable(name, kMaxUserName);
}

bool SshSession::request_pty(std::string_view terminal_type, int columns, int rows) {
  if (began_) return false;
  terminal_type_ = printable(terminal_type, kMaxTerminalType);
  change_window(columns, rows);
  if (mode_ == CharsetMode::kAuto) utf8_ = terminal_type_wants_utf8(terminal_type_);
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
  if (transparent_ || !utf8_) {
    board.append(bytes);
    return;
  }
  for (const char c : bytes) {
    if (const auto cp437 = decoder_.feed(static_cast<uint8_t>(c))) {
      board.push_back(static_cast<char>(*cp437));
    }
  }
}

void SshSession::to_caller(std::string_view board_bytes, std::string& wire) const {
  if (transparent_ || !utf8_) {
    wire.append(board_bytes);
    return;
  }
  for (const char c : board_bytes)
    append_board_byte_as_utf8(wire, static_cast<uint8_t>(c));
}

}  // namespace tw::platform
