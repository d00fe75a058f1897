/*
 * Moves bytes between a non-blocking socket and the telnet session. read_some feeds received bytes
 * to session_, which calls back to to_board and to_network; the latter only queues in out_, and
 * flush does the writing. sent_ counts the bytes at the front of out_ already written, and
 * poll_events asks for writability only while some remain.
 */
#include "platform/modem/telnet_connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tw::platform {

TelnetConnection::TelnetConnection(int fd, std::string address, CharsetMode mode)
    : CallerConnection(std::move(address)), fd_(fd), session_(*this, mode) {}

TelnetConnection::~TelnetConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool TelnetConnection::read_some(size_t limit) {
  char buffer[4096];
  size_t total = 0;
  while (total < limit) {
    const size_t want = std::min(sizeof buffer, limit - total);
    const ssize_t n = ::recv(fd_, buffer, want, 0);
    if (n > 0) {
      total += static_cast<size_t>(n);
      session_.receive(std::string_view(buffer, static_cast<size_t>(n)));
      // Less than asked for: the socket is empty now, and asking again would only say so (the
      // end of the stream, if it follows, wakes the next wait).
      if (static_cast<size_t>(n) < want) break;
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    // Having nothing to read yet is no failure; false here, as at the end of the stream above,
    // means reading is over.
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
  return true;
}

bool TelnetConnection::flush() {
  while (sent_ < out_.size()) {
    const ssize_t n = ::send(fd_, out_.data() + sent_, out_.size() - sent_, MSG_NOSIGNAL);
    if (n > 0) {
      sent_ += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    return false;
  }
  if (sent_ == out_.size()) {
    out_.clear();
    sent_ = 0;
    // Reached when shut_output was called with bytes still queued: an earlier shutdown would have
    // cut them off.
    if (output_shut_) ::shutdown(fd_, SHUT_WR);
  } else if (sent_ > out_.size() / 2) {
    // Moving the rest down only after half is written saves copying on each partial write: of 1000
    // bytes, 600 sent moves 400, while 400 sent moves nothing.
    out_.erase(0, sent_);
    sent_ = 0;
  }
  return true;
}

void TelnetConnection::shut_output() {
  output_shut_ = true;
  if (pending_output() == 0) ::shutdown(fd_, SHUT_WR);
}

void TelnetConnection::to_network(std::string_view bytes) {
  if (output_shut_) return;
  // The inner min keeps this unsigned subtraction from wrapping; bytes beyond the room are
  // dropped.
  const size_t room = kMaxPendingOutput - std::min(kMaxPendingOutput, pending_output());
  out_.append(bytes.substr(0, room));
}

short TelnetConnection::poll_events(bool read) const {
  return static_cast<short>((read ? POLLIN : 0) | (pending_output() > 0 ? POLLOUT : 0));
}

}  // namespace tw::platform
