#pragma once
// The listening sockets of a telnet line: one address and port (IPv4 or IPv6), or every address
// of both families. Sockets are non-blocking and close on exec, so no child program inherits
// them.

#include <string>
#include <variant>
#include <vector>

namespace tw::platform {

class TcpListener {
 public:
  struct Accepted {
    int fd = -1;          // non-blocking, close-on-exec, TCP_NODELAY; -1 when none was waiting
    std::string address;  // the caller's numeric address (IPv4-mapped IPv6 shown as IPv4)
    int error = 0;        // errno when accepting failed
  };

  // Binds host:port with SO_REUSEADDR; host "" means every address. The message says why it
  // could not.
  [[nodiscard]] static std::variant<TcpListener, std::string> open(const std::string& host,
                                                                   int port);
  TcpListener() = default;
  TcpListener(TcpListener&& other) noexcept;
  TcpListener& operator=(TcpListener&& other) noexcept;
  ~TcpListener();

  [[nodiscard]] const std::vector<int>& fds() const { return fds_; }
  // The port bound (the one the system chose when asked for port 0).
  [[nodiscard]] int port() const { return port_; }
  // "127.0.0.1:2323", "[::1]:2323", or "*:2323" for every address.
  [[nodiscard]] std::string describe() const;
  // Takes the next waiting connection from one of fds().
  [[nodiscard]] static Accepted accept_from(int listen_fd);

 private:
  void close_all();
  std::vector<int> fds_;
  std::string host_;
  int port_ = 0;
};

// True for 127.0.0.0/8 and ::1.
[[nodiscard]] bool is_loopback_address(const std::string& address);

}  // namespace tw::platform
