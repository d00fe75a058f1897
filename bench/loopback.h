#pragma once
// Loopback plumbing for the line benchmarks: a blocking TCP client that talks to the board's
// telnet line as a caller's client would, a trivial poll()-based echo server as the plain
// baseline, and the percentile helper for round-trip samples.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tw::bench {

using SteadyClock = std::chrono::steady_clock;

inline int connect_loopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port));
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// A listening socket on 127.0.0.1 with a port the system chose.
inline int listen_loopback(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 4) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  *port = ntohs(address.sin_port);
  return fd;
}

// Both ends of one loopback TCP connection, made through a listener the system gave a port.
struct LoopbackPair {
  int client = -1;
  int server = -1;
};
inline LoopbackPair loopback_pair() {
  int port = 0;
  const int listener = listen_loopback(&port);
  LoopbackPair pair;
  pair.client = connect_loopback(port);
  pair.server = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ::close(listener);
  return pair;
}

// The caller's side of a telnet call, blocking, with a time limit on every wait. It refuses
// every option the board offers (so the board rings without waiting for a terminal type) and
// collects what arrives.
class Caller {
 public:
  explicit Caller(int port) : fd_(connect_loopback(port)) {
    send("\xFF\xFC\x18");  // WONT TERMINAL-TYPE
  }
  ~Caller() { close(); }
  Caller(const Caller&) = delete;
  Caller& operator=(const Caller&) = delete;

  void send(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) throw std::runtime_error("the board's socket refused the caller's bytes");
      done += static_cast<size_t>(n);
    }
  }
  // Reads until `text` has arrived (searching from `from`); false at end of stream or after
  // limit_ms.
  bool read_until(std::string_view text, int limit_ms = 30'000, size_t from = 0) {
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(limit_ms);
    for (;;) {
      if (got_.find(text, std::min(from, got_.size())) != std::string::npos) return true;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now())
              .count();
      if (left <= 0 || !read_some(static_cast<int>(left))) return false;
    }
  }
  // One blocking read (at most limit_ms) appended to got(); false at end of stream or time-out.
  bool read_some(int limit_ms) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, limit_ms) <= 0) return false;
    char buffer[65536];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    got_.append(buffer, static_cast<size_t>(n));
    return true;
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  [[nodiscard]] int fd() const { return fd_; }
  [[nodiscard]] std::string& got() { return got_; }

 private:
  int fd_;
  std::string got_;
};

// The plain baseline for a round trip: a thread that echoes every byte it reads, waiting in
// poll().
class EchoServer {
 public:
  EchoServer() : listen_fd_(listen_loopback(&port_)) {
    ::pipe2(stop_, O_CLOEXEC);
    thread_ = std::thread([this] { run(); });
  }
  ~EchoServer() {
    const char x = 0;
    (void)::write(stop_[1], &x, 1);
    thread_.join();
    ::close(stop_[0]);
    ::close(stop_[1]);
    ::close(listen_fd_);
  }
  [[nodiscard]] int port() const { return port_; }

 private:
  void run() {
    int conn = -1;
    char buffer[4096];
    for (;;) {
      pollfd p[2] = {{stop_[0], POLLIN, 0}, {conn >= 0 ? conn : listen_fd_, POLLIN, 0}};
      if (::poll(p, 2, -1) < 0) continue;
      if (p[0].revents) break;
      if (!p[1].revents) continue;
      if (conn < 0) {
        conn = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        const int one = 1;
        if (conn >= 0) ::setsockopt(conn, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        continue;
      }
      const ssize_t n = ::recv(conn, buffer, sizeof buffer, 0);
      if (n <= 0) {
        ::close(conn);
        conn = -1;
        continue;
      }
      (void)::send(conn, buffer, static_cast<size_t>(n), MSG_NOSIGNAL);
    }
    if (conn >= 0) ::close(conn);
  }

  int port_ = 0;
  int listen_fd_;
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

// The q-th quantile (0..1) of samples, by the nearest rank.
inline double quantile(std::vector<double> samples, double q) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const auto rank = static_cast<size_t>(q * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[std::min(rank, samples.size() - 1)];
}

inline double seconds_since(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

}  // namespace tw::bench
