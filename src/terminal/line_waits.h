#pragma once
// The waits of the output path on the serial line: the UART's transmit holding register, the
// modem's clear-to-send and the driver's transmit ring. Each one blocks in the PC's wait and is
// bounded, so that a wedged UART or a modem that never raises clear-to-send cannot hang the
// board: when a limit runs out the line is taken for dead, as if the carrier had gone (see
// line_dead()).

#include <cstdint>
#include <string_view>

namespace tw::board {
struct Board;
}

namespace tw::terminal {

// A byte leaves an 8250 in a few milliseconds even at 300 bps, but behind the UART a telnet
// caller's network may hold the line back for a while (the holding register stays full while the
// connection takes nothing); a minute without an empty holding register means the line is stuck.
inline constexpr int kTransmitReadyLimitMs = 60'000;
// A modem may hold clear-to-send low while its own buffer drains; a minute is far beyond that.
inline constexpr int kClearToSendLimitMs = 60'000;
// The transmit ring must keep draining: a minute in which not one byte leaves it is a stall. (A
// full ring at 300 bps takes minutes to drain, so the limit is on progress, not on the total.)
inline constexpr int kTransmitStallLimitMs = 60'000;

// UART registers, as offsets from the port's base.
inline constexpr uint16_t kLineStatusRegister = 5;
inline constexpr uint16_t kModemStatusRegister = 6;
inline constexpr uint8_t kTransmitHoldingEmpty = 0x20;
inline constexpr uint8_t kClearToSend = 0x10;

// Waits for the transmit holding register to be empty; false when the limit ran out.
[[nodiscard]] bool wait_transmit_ready(board::Board& board);
// Waits for clear-to-send from the modem; false when the limit ran out.
[[nodiscard]] bool wait_clear_to_send(board::Board& board);
// Waits until the driver's transmit ring holds at most max_count bytes; false when it stopped
// draining.
[[nodiscard]] bool wait_transmit_room(board::Board& board, int max_count);
// Waits until every byte has left the transmit ring.
[[nodiscard]] inline bool wait_transmit_drained(board::Board& board) {
  return wait_transmit_room(board, 0);
}

// The board opens its port with a transmit ring of 128 bytes. Text goes to the driver in pieces
// of half that, each once the ring has room for it, so that the driver's own wait for a full ring
// (which has no limit) is never reached.
inline constexpr int kTransmitRingSize = 128;
inline constexpr int kSendPiece = kTransmitRingSize / 2;
// Hands text to the driver in those pieces; false when the ring stopped draining (what was not
// handed over is dropped).
[[nodiscard]] bool send_in_pieces(board::Board& board, std::string_view text);

// Marks the line as dead for the rest of the call: nothing more is sent, and the input routines
// end the call as for a lost carrier.
void mark_line_dead(board::Board& board);
[[nodiscard]] bool line_dead(const board::Board& board);

}  // namespace tw::terminal
