#include "platform/modem/ssh_connection.h"

#include <libssh/callbacks.h>
#include <libssh/libssh.h>
#include <libssh/server.h>
#include <poll.h>

#include <algorithm>

namespace tw::platform {

// The libssh callbacks of one connection. Callbacks run inside libssh while it handles packets
// (in read_some() and flush()); they only answer libssh and note what changed, never call the
// line.
struct SshConnection::Callbacks {
  explicit Callbacks(SshConnection& owner) : self(owner) {
    ssh_callbacks_init(&server);
    server.userdata = this;
    server.auth_none_function = &Callbacks::auth_none;
    server.auth_password_function = &Callbacks::auth_password;
    server.auth_pubkey_function = &Callbacks::auth_pubkey;
    server.channel_open_request_session_function = &Callbacks::open_session;
    // Requests without a function here are refused by libssh: exec, subsystem, env, x11 and
    // auth-agent-req (which must stay unset: setting it would grant agent forwarding).
    ssh_callbacks_init(&channel);
    channel.userdata = this;
    channel.channel_data_function = &Callbacks::data;
    channel.channel_eof_function = &Callbacks::ended;
    channel.channel_close_function = &Callbacks::ended;
    channel.channel_pty_request_function = &Callbacks::pty;
    channel.channel_pty_window_change_function = &Callbacks::window;
    channel.channel_shell_request_function = &Callbacks::shell;
  }

  static Callbacks& of(void* userdata) { return *static_cast<Callbacks*>(userdata); }

  int let_in(const char* user) {
    self.caller_.set_user(user ? user : "");
    return SSH_AUTH_SUCCESS;
  }
  static int auth_none(ssh_session, const char* user, void* userdata) {
    return of(userdata).let_in(user);
  }
  static int auth_password(ssh_session, const char* user, const char*, void* userdata) {
    return of(userdata).let_in(user);
  }
  static int auth_pubkey(ssh_session, const char* user, ssh_key, char, void* userdata) {
    return of(userdata).let_in(user);
  }
  // What the callbacks above do not cover comes here: keyboard-interactive is let in at once,
  // with no questions; everything else (port forwarding, other channels, global requests) gets
  // libssh's refusal.
  static int message(ssh_session, ssh_message message, void* userdata) {
    if (ssh_message_type(message) == SSH_REQUEST_AUTH &&
        ssh_message_subtype(message) == SSH_AUTH_METHOD_INTERACTIVE) {
      of(userdata).let_in(ssh_message_auth_user(message));
      ssh_message_auth_reply_success(message, 0);
      return 0;
    }
    return 1;
  }

  static ssh_channel open_session(ssh_session session, void* userdata) {
    SshConnection& c = of(userdata).self;
    if (c.channel_ || c.stage_ == Stage::kEnded) return nullptr;  // one session channel
    c.channel_ = ssh_channel_new(session);
    if (c.channel_) ssh_set_channel_callbacks(c.channel_, &of(userdata).channel);
    return c.channel_;
  }
  static int pty(ssh_session, ssh_channel, const char* term, int width, int height, int, int,
                 void* userdata) {
    return of(userdata).self.caller_.request_pty(term ? term : "", width, height) ? 0 : -1;
  }
  static int window(ssh_session, ssh_channel, int width, int height, int, int, void* userdata) {
    of(userdata).self.caller_.change_window(width, height);
    return 0;
  }
  static int shell(ssh_session, ssh_channel, void* userdata) {
    return of(userdata).self.caller_.begin() ? 0 : -1;
  }
  // The typing stays in libssh's buffer (none is taken here), which holds `length` bytes now.
  // Extended data (a client's "stderr") means nothing to the board: it is taken and dropped.
  static int data(ssh_session, ssh_channel, void*, uint32_t length, int is_stderr, void* userdata) {
    if (is_stderr) return static_cast<int>(length);
    of(userdata).self.available_ = length;
    return 0;
  }
  static void ended(ssh_session, ssh_channel, void* userdata) {
    of(userdata).self.channel_ended_ = true;
  }

  SshConnection& self;
  ssh_server_callbacks_struct server{};
  ssh_channel_callbacks_struct channel{};
};

SshConnection::SshConnection(ssh_session session, std::string address, CharsetMode mode)
    : CallerConnection(std::move(address)),
      session_(session),
      callbacks_(std::make_unique<Callbacks>(*this)),
      caller_(mode) {
  ssh_set_blocking(session_, 0);
  ssh_set_auth_methods(session_, SSH_AUTH_METHOD_NONE | SSH_AUTH_METHOD_PASSWORD |
                                     SSH_AUTH_METHOD_PUBLICKEY | SSH_AUTH_METHOD_INTERACTIVE);
  ssh_set_server_callbacks(session_, &callbacks_->server);
  ssh_set_message_callback(session_, &Callbacks::message, callbacks_.get());
  // The server's greeting goes out now; the client's arrives with the first read.
  if (advance()) drain();
}

SshConnection::~SshConnection() {
  // Frees the channel with the session and closes the socket.
  if (stage_ != Stage::kEnded) ssh_disconnect(session_);
  ssh_free(session_);
}

int SshConnection::fd() const {
  return stage_ == Stage::kEnded ? -1 : ssh_get_fd(session_);
}

bool SshConnection::drain() {
  // Looks at libssh's output without a system call when it holds none; otherwise writes what
  // the socket takes.
  const int rc = ssh_blocking_flush(session_, 0);
  if (rc == SSH_ERROR) {
    stage_ = Stage::kEnded;
    return false;
  }
  writing_ = rc == SSH_AGAIN;
  if (!writing_) in_library_ = 0;
  return true;
}

bool SshConnection::still_connected() {
  if (stage_ == Stage::kEnded) return false;
  const int status = ssh_get_status(session_);
  if ((status & (SSH_CLOSED | SSH_CLOSED_ERROR)) != 0 || ssh_get_fd(session_) < 0 ||
      (channel_ended_ && !output_shut_)) {
    // The caller ending the channel is the end of the call; a connection already on its way
    // out waits for the caller's close instead.
    stage_ = Stage::kEnded;
    return false;
  }
  return true;
}

bool SshConnection::advance() {
  if (stage_ == Stage::kKeyExchange) {
    const int rc = ssh_handle_key_exchange(session_);
    if (rc == SSH_AGAIN) return still_connected();
    if (rc != SSH_OK) {
      stage_ = Stage::kEnded;
      return false;
    }
    stage_ = Stage::kSession;
  }
  if (stage_ == Stage::kSession) ssh_execute_message_callbacks(session_);
  return still_connected();
}

bool SshConnection::read_some(size_t limit) {
  if (!advance()) return false;
  char buffer[4096];
  while (channel_ && limit > 0 && available_ > 0) {
    const auto want =
        static_cast<uint32_t>(std::min<size_t>({sizeof buffer, limit, size_t{available_}}));
    const int n = ssh_channel_read_nonblocking(channel_, buffer, want, 0);
    if (n < 0) {
      stage_ = Stage::kEnded;
      return false;
    }
    if (n == 0) {
      available_ = 0;
      break;
    }
    const auto got = static_cast<size_t>(n);
    available_ -= std::min<uint32_t>(available_, static_cast<uint32_t>(got));
    limit -= got;
    if (output_shut_) continue;  // on the way out: read and forgotten
    std::string board;
    caller_.from_caller(std::string_view(buffer, got), board);
    if (!board.empty()) deliver(board);
  }
  return drain() && still_connected();
}

bool SshConnection::flush() {
  if (stage_ == Stage::kEnded) return false;
  if (!drain()) return false;
  if (!channel_ || !caller_.began() || channel_closed_) return still_connected();
  while (sent_ < out_.size() && in_library_ == 0) {
    const uint32_t window = ssh_channel_window_size(channel_);
    if (window == 0) break;  // the caller's window opens again with a message read later
    const auto n =
        static_cast<uint32_t>(std::min<size_t>({out_.size() - sent_, kWriteChunk, window}));
    const int written = ssh_channel_write(channel_, out_.data() + sent_, n);
    if (written < 0) {
      stage_ = Stage::kEnded;
      return false;
    }
    if (written == 0) break;
    sent_ += static_cast<size_t>(written);
    if (!drain()) return false;
    if (writing_) in_library_ = static_cast<size_t>(written);
  }
  if (sent_ == out_.size()) {
    out_.clear();
    sent_ = 0;
    if (output_shut_) close_channel();
  } else if (sent_ > out_.size() / 2) {
    out_.erase(0, sent_);
    sent_ = 0;
  }
  return still_connected();
}

void SshConnection::close_channel() {
  if (channel_closed_) return;
  channel_closed_ = true;
  ssh_channel_request_send_exit_status(channel_, 0);
  ssh_channel_send_eof(channel_);
  ssh_channel_close(channel_);
}

void SshConnection::queue(std::string_view bytes) {
  if (output_shut_) return;
  const size_t room = kMaxPendingOutput - std::min(kMaxPendingOutput, pending_output());
  out_.append(bytes.substr(0, room));
}

void SshConnection::send(std::string_view board_bytes) {
  std::string wire;
  caller_.to_caller(board_bytes, wire);
  queue(wire);
}

void SshConnection::send_text(std::string_view text) {
  queue(text);
}

void SshConnection::shut_output() {
  output_shut_ = true;
  if (stage_ != Stage::kEnded && channel_ && caller_.began() && pending_output() == 0) {
    close_channel();
  }
}

short SshConnection::poll_events(bool) const {
  if (stage_ == Stage::kEnded) return 0;
  // Always read: libssh must see the caller's window adjustments and the end of the session
  // even while the line takes none of the caller's typing (the channel's window holds the
  // typing back meanwhile).
  return static_cast<short>(POLLIN | (writing_ ? POLLOUT : 0));
}

bool SshConnection::needs_service(bool read) const {
  return stage_ == Stage::kEnded || (channel_ended_ && !output_shut_) || (read && available_ > 0);
}

}  // namespace tw::platform
