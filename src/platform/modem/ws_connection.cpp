#include "platform/modem/ws_connection.h"

#include <poll.h>

#include <algorithm>

namespace tw::platform {

WsConnection::WsConnection(std::unique_ptr<WsWire> wire)
    : CallerConnection(wire->address), wire_(std::move(wire)) {}

WsConnection::~WsConnection() {
  wire_->drop();
}

void WsConnection::polled(short revents) {
  wire_->service(POLLIN | POLLOUT, revents);
}

bool WsConnection::read_some(size_t limit) {
  // What came before the caller's close is handed on first, as a telnet caller's bytes before
  // the end of their stream are.
  const size_t n = std::min(limit, wire_->in.size());
  if (n == 0) return !wire_->ended;
  std::string board;
  if (transparent_) {
    board = wire_->in.substr(0, n);
  } else {
    for (size_t i = 0; i < n; ++i) {
      if (const auto byte = charset_.from_caller(static_cast<uint8_t>(wire_->in[i]))) {
        board += static_cast<char>(*byte);
      }
    }
  }
  wire_->in.erase(0, n);
  if (!board.empty()) deliver(board);
  return !wire_->ended;
}

bool WsConnection::flush() {
  if (wire_->ended) return false;
  if (!wire_->out.empty() || wire_->closing) wire_->write_now();
  return !wire_->ended;
}

size_t WsConnection::pending_output() const {
  // What the library holds of a frame the socket did not take is at most one frame's payload.
  return wire_->out.size() + (wire_->holds_output() ? WsWire::kWriteChunk : 0);
}

void WsConnection::queue(std::string_view bytes) {
  if (wire_->closing) return;
  const size_t room = kMaxPendingOutput - std::min(kMaxPendingOutput, wire_->out.size());
  wire_->out.append(bytes.substr(0, room));
}

void WsConnection::send(std::string_view board_bytes) {
  if (transparent_) {
    queue(board_bytes);
    return;
  }
  std::string wire;
  charset_.to_caller(board_bytes, wire);
  queue(wire);
}

void WsConnection::send_text(std::string_view text) {
  queue(text);
}

void WsConnection::shut_output() {
  wire_->closing = true;
  (void)flush();
}

short WsConnection::poll_events(bool read) const {
  return wire_->poll_events(read);
}

bool WsConnection::needs_service(bool read) const {
  return wire_->ended || (read && !wire_->in.empty());
}

}  // namespace tw::platform
