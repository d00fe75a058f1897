/*
 * Waits on the serial line, each with a time limit. A wait tests its condition, works out what is
 * left until a deadline on the monotonic clock, and sleeps in the PC's wait for at most that long
 * before it tests again. send_in_pieces runs the ring wait before each piece. A false result does
 * not mark the line dead by itself; that is left to the caller, through mark_line_dead.
 */
#include "terminal/line_waits.h"

#include "board/board.h"
#include "platform/pc/pc.h"
#include "serial/port_driver.h"

namespace tw::terminal {

namespace {

// Waits until a UART status register shows a bit, for at most limit_ms.
bool wait_for_status(board::Board& board, uint16_t offset, uint8_t bit, int limit_ms) {
  platform::Pc& pc = board.pc;
  const uint16_t port = static_cast<uint16_t>(board.port.base() + offset);
  const int64_t deadline = pc.clock().monotonic_ms() + limit_ms;
  for (;;) {
    if (pc.io().in(port)&bit) return true;
    const int64_t left = deadline - pc.clock().monotonic_ms();
    if (left <= 0) return false;
    pc.wait(static_cast<int>(left));
  }
}

}  // namespace

bool wait_transmit_ready(board::Board& board) {
  return wait_for_status(board, kLineStatusRegister, kTransmitHoldingEmpty, kTransmitReadyLimitMs);
}

bool wait_clear_to_send(board::Board& board) {
  return wait_for_status(board, kModemStatusRegister, kClearToSend, kClearToSendLimitMs);
}

bool wait_transmit_room(board::Board& board, int max_count) {
  platform::Pc& pc = board.pc;
  int16_t last_count = board.port.PortTxCount();
  int64_t deadline = pc.clock().monotonic_ms() + kTransmitStallLimitMs;
  for (;;) {
    const int16_t count = board.port.PortTxCount();
    if (count <= max_count) return true;
    // Only a new low restarts the limit: a drop from 100 to 99 bytes grants another 60 seconds, a
    // count stuck at 99 does not.
    if (count < last_count) {
      last_count = count;
      deadline = pc.clock().monotonic_ms() + kTransmitStallLimitMs;
    }
    const int64_t left = deadline - pc.clock().monotonic_ms();
    if (left <= 0) return false;
    pc.wait(static_cast<int>(left));
  }
}

bool send_in_pieces(board::Board& board, std::string_view text) {
  for (size_t at = 0; at < text.size(); at += kSendPiece) {
    // At most 128 - 64 = 64 bytes may still be queued, so a full piece fits; 150 bytes go out as
    // 64, 64 and 22.
    if (!wait_transmit_room(board, kTransmitRingSize - kSendPiece)) return false;
    board.port.PortSend(text.substr(at, kSendPiece));
  }
  return true;
}

void mark_line_dead(board::Board& board) {
  board.terminal.line_dead = true;
}

bool line_dead(const board::Board& board) {
  return board.terminal.line_dead;
}

}  // namespace tw::terminal
