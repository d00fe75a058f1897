/*
 * Sets up the board's SSH listener and turns accepted sockets into SSH connections. The listener
 * does the listening; the libssh bind object only holds the host key and options that each new
 * session is given. Opening must therefore succeed before a socket can be connected.
 */
#include "platform/modem/ssh_server.h"

#include <fcntl.h>
#include <libssh/libssh.h>
#include <libssh/server.h>
#include <unistd.h>

#include "platform/modem/ssh_host_key.h"

namespace tw::platform {

std::variant<std::unique_ptr<SshServer>, std::string> SshServer::open(
    const std::string& host, int port, const std::filesystem::path& host_key) {
  auto key = SshHostKey::load_or_create(host_key);
  if (auto* error = std::get_if<std::string>(&key)) return *error;
  SshHostKey& loaded = std::get<SshHostKey>(key);

  auto listener = TcpListener::open(host, port);
  if (auto* error = std::get_if<std::string>(&listener)) return "SSH: " + *error;

  std::unique_ptr<SshServer> server(new SshServer());
  server->listener_ = std::move(std::get<TcpListener>(listener));
  server->fingerprint_ = loaded.fingerprint();
  server->key_created_ = loaded.created();
  server->key_file_ = host_key;
  server->bind_ = ssh_bind_new();
  if (!server->bind_) return std::string("SSH: out of memory");
  // The system's libssh server settings are not the board's.
  bool process_config = false;
  ssh_bind_options_set(server->bind_, SSH_BIND_OPTIONS_PROCESS_CONFIG, &process_config);
  // The bind object owns the key once the import succeeds, so the loaded key object must let go of
  // it first. After a failed import it is still ours to free.
  ssh_key raw = loaded.release();
  if (ssh_bind_options_set(server->bind_, SSH_BIND_OPTIONS_IMPORT_KEY, raw) != SSH_OK) {
    ssh_key_free(raw);
    return "SSH: the host key " + host_key.string() +
           " cannot be used: " + ssh_get_error(server->bind_);
  }
  return server;
}

SshServer::~SshServer() {
  if (bind_) ssh_bind_free(bind_);
}

// Takes over fd whatever happens: on failure it is closed and null is returned, so the caller must
// not close it again.
std::unique_ptr<SshConnection> SshServer::connect(int fd, std::string address, CharsetMode mode) {
  ssh_session session = ssh_new();
  if (!session) {
    ::close(fd);
    return nullptr;
  }
  if (ssh_bind_accept_fd(bind_, session, fd) != SSH_OK) {
    ssh_free(session);  // closes the socket if it had taken it
    if (::fcntl(fd, F_GETFD) >= 0) ::close(fd);
    return nullptr;
  }
  return std::make_unique<SshConnection>(session, std::move(address), mode);
}

}  // namespace tw::platform
