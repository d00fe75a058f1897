/*
 * Both ends of an SSH connection over 127.0.0.1. A caller connects, authenticates and gets its
 * shell inside its constructor, so an object that exists is ready to send and read, and what
 * arrives gathers in one string that later searches look through. The server runs accept, key
 * exchange and event polling on a single thread, and its replies come from callbacks that libssh
 * reaches through structs held in the object. That thread therefore starts last in the constructor
 * and is joined first in the destructor. Setup failures on either side surface as
 * std::runtime_error.
 */
#pragma once
// SSH plumbing for the line benchmarks: a blocking libssh client that calls as a person's ssh
// would (no password, a pty, the shell), and the plain baseline, a trivial echo server of the
// same library: libssh's own event loop on a thread, a channel that writes back what it reads.

#include <libssh/callbacks.h>
#include <libssh/libssh.h>
#include <libssh/server.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include "loopback.h"
#include "platform/modem/ssh_host_key.h"

namespace tw::bench {

class SshCaller {
 public:
  explicit SshCaller(int port, const char* terminal = "ansi") : session_(ssh_new()) {
    const bool no = false;
    // Keeps the ssh configuration files of the machine from changing this session. Like the other
    // options it has to be set before ssh_connect, which acts on them.
    ssh_options_set(session_, SSH_OPTIONS_PROCESS_CONFIG, &no);
    ssh_options_set(session_, SSH_OPTIONS_HOST, "127.0.0.1");
    ssh_options_set(session_, SSH_OPTIONS_PORT, &port);
    ssh_options_set(session_, SSH_OPTIONS_USER, "caller");
    const int one = 1;
    // Without this, Nagle's algorithm could hold back a small write until an earlier one is
    // acknowledged, and that delay would count as round-trip time.
    ssh_options_set(session_, SSH_OPTIONS_NODELAY, &one);
    if (ssh_connect(session_) != SSH_OK || ssh_userauth_none(session_, nullptr) != SSH_AUTH_SUCCESS)
      throw std::runtime_error("ssh: " + std::string(ssh_get_error(session_)));
    channel_ = ssh_channel_new(session_);
    if (!channel_ || ssh_channel_open_session(channel_) != SSH_OK ||
        ssh_channel_request_pty_size(channel_, terminal, 80, 24) != SSH_OK ||
        ssh_channel_request_shell(channel_) != SSH_OK) {
      throw std::runtime_error("ssh: no session: " + std::string(ssh_get_error(session_)));
    }
  }
  ~SshCaller() { close(); }
  SshCaller(const SshCaller&) = delete;
  SshCaller& operator=(const SshCaller&) = delete;

  void send(std::string_view bytes) {
    if (ssh_channel_write(channel_, bytes.data(), static_cast<uint32_t>(bytes.size())) !=
        static_cast<int>(bytes.size())) {
      throw std::runtime_error("ssh: the channel refused the caller's bytes");
    }
  }
  // Reads until `text` has arrived (searching from `from`); false at the end or after limit_ms.
  bool read_until(std::string_view text, int limit_ms = 30'000, size_t from = 0) {
    // Fixed once, so bytes that trickle in don't extend the wait.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(limit_ms);
    char buffer[65536];
    for (;;) {
      // Searched before reading, so text already received succeeds without touching the channel.
      // The search covers the gathered string, not the last chunk, so "lo" arriving after "hel"
      // still completes "hello".
      if (got_.find(text, std::min(from, got_.size())) != std::string::npos) return true;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now())
              .count();
      if (left <= 0) return false;
      const int n =
          ssh_channel_read_timeout(channel_, buffer, sizeof buffer, 0, static_cast<int>(left));
      // Zero bytes without end of file goes round again, and the deadline decides.
      if (n < 0 || (n == 0 && ssh_channel_is_eof(channel_))) return false;
      got_.append(buffer, static_cast<size_t>(n));
    }
  }
  // May run twice: the null session marks it done. ssh_free releases the channel too, so neither
  // send nor read_until may follow, though the gathered text stays readable.
  void close() {
    if (!session_) return;
    ssh_disconnect(session_);
    ssh_free(session_);
    session_ = nullptr;
  }
  [[nodiscard]] std::string& got() { return got_; }

 private:
  ssh_session session_;
  ssh_channel channel_ = nullptr;
  std::string got_;
};

// The plain baseline for an SSH round trip: one caller at a time, let in without a question,
// its channel's bytes written straight back, everything waited for by libssh's own poll.
class SshEchoServer {
 public:
  explicit SshEchoServer(const std::filesystem::path& host_key)
      : listen_fd_(listen_loopback(&port_)), bind_(ssh_bind_new()) {
    auto key = platform::SshHostKey::load_or_create(host_key);
    if (auto* error = std::get_if<std::string>(&key)) throw std::runtime_error(*error);
    const bool no = false;
    ssh_bind_options_set(bind_, SSH_BIND_OPTIONS_PROCESS_CONFIG, &no);
    // The bind takes over the released key and frees it in ssh_bind_free.
    ssh_bind_options_set(bind_, SSH_BIND_OPTIONS_IMPORT_KEY,
                         std::get<platform::SshHostKey>(key).release());
    ssh_callbacks_init(&server_);
    server_.userdata = this;
    server_.auth_none_function = [](ssh_session, const char*, void*) -> int {
      return SSH_AUTH_SUCCESS;
    };
    // libssh takes plain C function pointers, so the lambda captures nothing and finds its object
    // through userdata.
    server_.channel_open_request_session_function = [](ssh_session session, void* self) {
      auto* server = static_cast<SshEchoServer*>(self);
      ssh_channel channel = ssh_channel_new(session);
      ssh_set_channel_callbacks(channel, &server->channel_);
      return channel;
    };
    ssh_callbacks_init(&channel_);
    channel_.userdata = this;
    channel_.channel_pty_request_function = [](ssh_session, ssh_channel, const char*, int, int, int,
                                               int, void*) { return 0; };
    channel_.channel_shell_request_function = [](ssh_session, ssh_channel, void*) { return 0; };
    // The returned count tells libssh how many bytes were consumed.
    channel_.channel_data_function = [](ssh_session, ssh_channel channel, void* data,
                                        uint32_t length, int,
                                        void*) { return ssh_channel_write(channel, data, length); };
    thread_ = std::thread([this] { run(); });
  }
  ~SshEchoServer() {
    stop_ = true;
    thread_.join();
    ssh_bind_free(bind_);
    ::close(listen_fd_);
  }
  [[nodiscard]] int port() const { return port_; }

 private:
  void run() {
    while (!stop_) {
      pollfd p{listen_fd_, POLLIN, 0};
      // The 100 ms limit lets the loop notice stop_ while nobody calls.
      if (::poll(&p, 1, 100) <= 0) continue;
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ssh_session session = ssh_new();
      if (ssh_bind_accept_fd(bind_, session, fd) != SSH_OK) {
        ssh_free(session);
        continue;
      }
      // Set before the key exchange, so the requests that follow it find their callbacks.
      ssh_set_server_callbacks(session, &server_);
      const int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      if (ssh_handle_key_exchange(session) == SSH_OK) {
        ssh_event event = ssh_event_new();
        ssh_event_add_session(event, session);
        // The body is empty because the echo happens in callbacks run by ssh_event_dopoll.
        while (!stop_ && ssh_event_dopoll(event, 100) != SSH_ERROR &&
               (ssh_get_status(session) & (SSH_CLOSED | SSH_CLOSED_ERROR)) == 0) {
        }
        ssh_event_remove_session(event, session);
        ssh_event_free(event);
      }
      ssh_disconnect(session);
      ssh_free(session);
    }
  }

  // Must stay declared before listen_fd_, whose initializer fills in the port; declared after it,
  // the 0 here would overwrite that number.
  int port_ = 0;
  int listen_fd_;
  ssh_bind bind_;
  ssh_server_callbacks_struct server_{};
  ssh_channel_callbacks_struct channel_{};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tw::bench
