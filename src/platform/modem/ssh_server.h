#pragma once
// The SSH side of a modem line: its listening sockets and the host key every caller's session
// is made with. Accepting is the line's own (TcpListener::accept_from on fds()); the server then
// puts libssh on the accepted socket.

#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include "platform/modem/modem_settings.h"
#include "platform/modem/ssh_connection.h"
#include "platform/modem/tcp_listener.h"

struct ssh_bind_struct;

namespace tw::platform {

class SshServer {
 public:
  // Reads the host key in `host_key` (making it the first time) and listens on host:port
  // (host "" for every address). The message says why it could not.
  [[nodiscard]] static std::variant<std::unique_ptr<SshServer>, std::string> open(
      const std::string& host, int port, const std::filesystem::path& host_key);
  ~SshServer();
  SshServer(const SshServer&) = delete;
  SshServer& operator=(const SshServer&) = delete;

  [[nodiscard]] const TcpListener& listener() const { return listener_; }
  [[nodiscard]] int port() const { return listener_.port(); }
  // The host key's fingerprint ("SHA256:..."), as ssh shows it to a caller.
  [[nodiscard]] const std::string& fingerprint() const { return fingerprint_; }
  // True when this run made the host key.
  [[nodiscard]] bool key_created() const { return key_created_; }
  [[nodiscard]] const std::filesystem::path& key_file() const { return key_file_; }

  // The connection of a socket just accepted, or null when libssh could not take it (the socket
  // is closed then).
  [[nodiscard]] std::unique_ptr<SshConnection> connect(int fd, std::string address,
                                                       CharsetMode mode);

 private:
  SshServer() = default;
  ssh_bind_struct* bind_ = nullptr;
  TcpListener listener_;
  std::string fingerprint_;
  bool key_created_ = false;
  std::filesystem::path key_file_;
};

}  // namespace tw::platform
