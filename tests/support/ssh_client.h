#pragma once
// An SSH caller for tests: libssh's client, non-blocking, stepped between the waits of whatever
// listens (the test is both sides' only thread). Each request is tried again after a pump until
// it has its answer.

#include <fcntl.h>
#include <libssh/libssh.h>

#include <functional>
#include <string>
#include <string_view>

#include "support/real_deadline.h"

namespace tw::testing {

class SshTestClient {
 public:
  // Connects to 127.0.0.1:port as `user`; `pump` runs the other side once.
  SshTestClient(int port, std::function<void()> pump, const char* user = "joe")
      : pump_(std::move(pump)), session_(ssh_new()) {
    const bool no = false;
    ssh_options_set(session_, SSH_OPTIONS_PROCESS_CONFIG, &no);
    ssh_options_set(session_, SSH_OPTIONS_HOST, "127.0.0.1");
    ssh_options_set(session_, SSH_OPTIONS_PORT, &port);
    ssh_options_set(session_, SSH_OPTIONS_USER, user);
    ssh_set_blocking(session_, 0);
  }
  ~SshTestClient() { close(); }
  SshTestClient(const SshTestClient&) = delete;
  SshTestClient& operator=(const SshTestClient&) = delete;

  [[nodiscard]] ssh_session session() { return session_; }
  [[nodiscard]] ssh_channel channel() { return channel_; }

  // Calls a non-blocking libssh function until it answers: its result, or SSH_AGAIN when no
  // answer came within a limit of real time.
  int until(const std::function<int()>& call) {
    int rc = SSH_AGAIN;
    for (const RealDeadline limit; !limit.passed();) {
      rc = call();
      if (rc != SSH_AGAIN && rc != SSH_AUTH_AGAIN) return rc;
      pump_();
    }
    return SSH_AGAIN;
  }

  // The road of a terminal client: the handshake, the "none" authentication, a session
  // channel, a pty with this terminal type (none when it is null) and the shell. False when a
  // step failed.
  bool start(const char* terminal = "xterm", int columns = 80, int rows = 24) {
    if (connect() != SSH_OK) return false;
    if (until([&] { return ssh_userauth_none(session_, nullptr); }) != SSH_AUTH_SUCCESS) {
      return false;
    }
    if (!open_channel()) return false;
    if (terminal && until([&] {
                      return ssh_channel_request_pty_size(channel_, terminal, columns, rows);
                    }) != SSH_OK) {
      return false;
    }
    return until([&] { return ssh_channel_request_shell(channel_); }) == SSH_OK;
  }
  // The handshake alone. The socket is closed on exec, so that a child program the test starts
  // cannot keep the connection open after the client has gone.
  int connect() {
    return until([&] {
      const int rc = ssh_connect(session_);
      if (ssh_get_fd(session_) >= 0) ::fcntl(ssh_get_fd(session_), F_SETFD, FD_CLOEXEC);
      return rc;
    });
  }
  bool open_channel() {
    channel_ = ssh_channel_new(session_);
    return channel_ && until([&] { return ssh_channel_open_session(channel_); }) == SSH_OK;
  }

  // Sends what the channel takes now; returns how much.
  size_t send(std::string_view bytes) {
    const int n = ssh_channel_write(channel_, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
  // Takes what has arrived into got(); eof() once the channel or the connection has ended.
  void read() {
    if (!channel_) return;
    char buffer[4096];
    for (;;) {
      const int n = ssh_channel_read_nonblocking(channel_, buffer, sizeof buffer, 0);
      if (n > 0) {
        got_.append(buffer, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 || ssh_channel_is_eof(channel_) || ssh_channel_is_closed(channel_)) eof_ = true;
      return;
    }
  }
  [[nodiscard]] std::string& got() { return got_; }
  [[nodiscard]] bool eof() const { return eof_; }

  // Drops the connection at once, without a goodbye.
  void close() {
    if (!session_) return;
    ssh_free(session_);  // with its channels and its socket
    session_ = nullptr;
    channel_ = nullptr;
  }

 private:
  std::function<void()> pump_;
  ssh_session session_;
  ssh_channel channel_ = nullptr;
  std::string got_;
  bool eof_ = false;
};

}  // namespace tw::testing
