/*
 * Turns a host and port into a set of listening sockets and hands out the connections that arrive
 * on them. open tries each address the resolver returns and keeps those that bind, with port_
 * carried from one to the next so that they share a port. The object owns the descriptors in fds_
 * and closes them when it is destroyed or assigned over; an accepted descriptor belongs to whoever
 * called accept_from.
 */
#include "platform/modem/tcp_listener.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tw::platform {

namespace {

constexpr int kBacklog = 16;

std::string numeric_host(const sockaddr* address, socklen_t length) {
  char host[NI_MAXHOST] = {};
  if (getnameinfo(address, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0) return "?";
  std::string text = host;
  if (text.rfind("::ffff:", 0) == 0 && text.find('.') != std::string::npos) text = text.substr(7);
  return text;
}

int bound_port(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
  }
  return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
}

}  // namespace

std::variant<TcpListener, std::string> TcpListener::open(const std::string& host, int port) {
  const std::string where = (host.empty() ? "*" : host) + ":" + std::to_string(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int status =
      getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found);
  // A failed lookup leaves no list to free, so this return may come before freeaddrinfo.
  if (status != 0) return "cannot listen on " + where + ": " + gai_strerror(status);

  TcpListener listener;
  listener.host_ = host;
  std::string failure;
  for (addrinfo* a = found; a; a = a->ai_next) {
    const int fd =
        ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      // The first failure is the one reported; later ones don't overwrite it.
      if (failure.empty()) failure = std::strerror(errno);
      continue;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Each family gets its own socket, so "every address" binds IPv4 and IPv6 side by side.
    if (a->ai_family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    // With port 0 the first socket picks the port and the others follow it.
    if (listener.port_ != 0) {
      if (a->ai_family == AF_INET6) {
        reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_port = htons(listener.port_);
      } else if (a->ai_family == AF_INET) {
        reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_port = htons(listener.port_);
      }
    }
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, kBacklog) != 0) {
      // errno has to be read before close, which may change it.
      if (failure.empty()) failure = std::strerror(errno);
      ::close(fd);
      continue;
    }
    listener.fds_.push_back(fd);
    // With port 0, if the system gives the first socket 40001, that number is stored here and the
    // next address is bound to 40001 too.
    listener.port_ = bound_port(fd);
  }
  freeaddrinfo(found);
  // One listening socket is enough for success, so a host with only one working address family can
  // still listen.
  if (listener.fds_.empty()) {
    return "cannot listen on " + where + ": " + (failure.empty() ? "no address" : failure);
  }
  return listener;
}

// The source's list is left empty, so its destructor doesn't close the descriptors that now belong
// here.
TcpListener::TcpListener(TcpListener&& other) noexcept
    : fds_(std::exchange(other.fds_, {})), host_(std::move(other.host_)), port_(other.port_) {}

TcpListener& TcpListener::operator=(TcpListener&& other) noexcept {
  if (this != &other) {
    // The sockets held so far are closed first, or their descriptors would leak. The self-check
    // above keeps an assignment to itself from closing its own.
    close_all();
    fds_ = std::exchange(other.fds_, {});
    host_ = std::move(other.host_);
    port_ = other.port_;
  }
  return *this;
}

TcpListener::~TcpListener() {
  close_all();
}

void TcpListener::close_all() {
  for (int fd : fds_)
    ::close(fd);
  fds_.clear();
}

std::string TcpListener::describe() const {
  if (host_.empty()) return "*:" + std::to_string(port_);
  // A colon in the host marks an IPv6 address, and the brackets keep it apart from the port.
  if (host_.find(':') != std::string::npos) return "[" + host_ + "]:" + std::to_string(port_);
  return host_ + ":" + std::to_string(port_);
}

TcpListener::Accepted TcpListener::accept_from(int listen_fd) {
  Accepted accepted;
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  const int fd = ::accept4(listen_fd, reinterpret_cast<sockaddr*>(&address), &length,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) {
    // This includes EAGAIN when no connection is waiting; fd stays -1.
    accepted.error = errno;
    return accepted;
  }
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // keystroke echo goes out at once
  accepted.fd = fd;
  accepted.address = numeric_host(reinterpret_cast<const sockaddr*>(&address), length);
  return accepted;
}

bool is_loopback_address(const std::string& address) {
  return address.rfind("127.", 0) == 0 || address == "::1";
}

}  // namespace tw::platform
