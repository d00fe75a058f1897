// The board's console offered on a Unix socket to one attached terminal at a time.

#include "platform/console/attachable_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/console/console_wire.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"

namespace tw::platform {
namespace fs = std::filesystem;

namespace {

// Connections that have not greeted yet; more than this and the oldest goes.
constexpr size_t kMaxGreeting = 4;
// The longest a copy may hold the board's writes.
constexpr int kMaxHoldMs = 10 * 60 * 1000;
// Screens queued for a terminal that does not read them beyond this drop it.
constexpr size_t kMaxQueued = 1 << 20;

// The socket's address. A board directory too deep for sun_path is reached through its
// descriptor in /proc, which the address holds open while it is in use.
class SocketAddress {
 public:
  explicit SocketAddress(const fs::path& board_dir) {
    std::string path = (board_dir / kConsoleSocketFile).string();
    if (path.size() >= sizeof(address_.sun_path)) {
      dir_fd_ = ::open(board_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      path = "/proc/self/fd/" + std::to_string(dir_fd_) + "/" + kConsoleSocketFile;
    }
    address_.sun_family = AF_UNIX;
    std::strncpy(address_.sun_path, path.c_str(), sizeof(address_.sun_path) - 1);
  }
  ~SocketAddress() {
    if (dir_fd_ >= 0) ::close(dir_fd_);
  }
  SocketAddress(const SocketAddress&) = delete;
  SocketAddress& operator=(const SocketAddress&) = delete;
  [[nodiscard]] const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
  [[nodiscard]] socklen_t size() const { return sizeof address_; }

 private:
  sockaddr_un address_{};
  int dir_fd_ = -1;
};

// One connection: its socket, what it has sent so far, what waits to go to it.
struct Peer {
  int fd = -1;
  WireReader reader;
  std::string out;
  bool watched_for_room = false;  // its epoll entry asks for EPOLLOUT too
};

class AttachableConsole final : public ConsoleRenderer {
 public:
  AttachableConsole(int listener, fs::path socket_path, uid_t owner);
  ~AttachableConsole() override;
  AttachableConsole(const AttachableConsole&) = delete;
  AttachableConsole& operator=(const AttachableConsole&) = delete;

  void present(const Screen& screen, const HostStatus& status) override;
  [[nodiscard]] int key_fd() const override { return epoll_; }
  void read_keys(KeyBuffer& keys) override;
  void suspend(const Screen&) override {}
  void resume() override {}
  [[nodiscard]] bool lends_terminal() const override { return false; }
  void bell() override { send(encode_frame(WireKind::kBell, {})); }
  void close(const Screen& last) override;

 private:
  void accept_all();
  void read_greetings();
  void read_attached(KeyBuffer& keys);
  void attach(Peer peer, bool take_over);
  void hold_writes(Peer& peer);
  void drop(Peer& peer);
  void detach();
  void send(const std::string& frame);
  void flush();
  void watch(int fd, bool writable, bool added);

  int listener_;
  int epoll_ = -1;
  fs::path socket_path_;
  uid_t owner_;
  std::vector<Peer> greeting_;
  Peer attached_;
  bool frame_due_ = false;  // the attached terminal is owed the screen
  bool closed_ = false;
  bool drawn_ = false;
  uint64_t sent_version_ = 0;
  HostStatus sent_status_;
};

AttachableConsole::AttachableConsole(int listener, fs::path socket_path, uid_t owner)
    : listener_(listener), socket_path_(std::move(socket_path)), owner_(owner) {
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  watch(listener_, false, true);
}

AttachableConsole::~AttachableConsole() {
  for (Peer& peer : greeting_)
    ::close(peer.fd);
  if (attached_.fd >= 0) ::close(attached_.fd);
  if (listener_ >= 0) {
    ::close(listener_);
    ::unlink(socket_path_.c_str());
  }
  if (epoll_ >= 0) ::close(epoll_);
}

void AttachableConsole::watch(int fd, bool writable, bool added) {
  epoll_event event{};
  event.events = writable ? EPOLLIN | EPOLLOUT : EPOLLIN;
  event.data.fd = fd;
  ::epoll_ctl(epoll_, added ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &event);
}

void AttachableConsole::drop(Peer& peer) {
  if (peer.fd < 0) return;
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, peer.fd, nullptr);
  ::close(peer.fd);
  peer = Peer{};
}

void AttachableConsole::detach() {
  drop(attached_);
  frame_due_ = false;
}

void AttachableConsole::accept_all() {
  for (;;) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != owner_) {
      ::close(fd);
      continue;
    }
    if (greeting_.size() >= kMaxGreeting)
      drop(greeting_.front()), greeting_.erase(greeting_.begin());
    watch(fd, false, true);
    greeting_.push_back(Peer{fd, {}, {}});
  }
}

// Bytes waiting on a connection: false when it has ended or failed.
bool read_into(Peer& peer) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::recv(peer.fd, buffer, sizeof buffer, 0);
    if (got > 0) {
      peer.reader.feed(std::string_view(buffer, static_cast<size_t>(got)));
      // A short read took all there was: the wait is level-triggered, so more wakes it again
      // (a key costs one recv, not a second that finds nothing).
      if (static_cast<size_t>(got) < sizeof buffer) return true;
      continue;
    }
    if (got == 0) return false;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  }
}

void AttachableConsole::read_greetings() {
  for (size_t i = 0; i < greeting_.size();) {
    Peer& peer = greeting_[i];
    const bool open = read_into(peer);
    std::vector<WireFrame> frames = peer.reader.take_frames();
    HelloRole role = HelloRole::kAttach;
    if (frames.size() == 1 && read_hello(frames[0], role) && !peer.reader.broken()) {
      Peer greeted = std::move(peer);
      greeting_.erase(greeting_.begin() + static_cast<long>(i));
      if (role == HelloRole::kHold) {
        hold_writes(greeted);
      } else {
        attach(std::move(greeted), role == HelloRole::kTakeOver);
      }
      continue;
    }
    if (!frames.empty() || peer.reader.broken() || !open) {
      drop(peer);
      greeting_.erase(greeting_.begin() + static_cast<long>(i));
      continue;
    }
    ++i;
  }
}

// Called from the board's wait, where no write of any store is under way: the board stays here,
// writing nothing, until the copy is taken and the connection closes (or the limit passes).
void AttachableConsole::hold_writes(Peer& peer) {
  const std::string held = encode_frame(WireKind::kHeld, {});
  if (::send(peer.fd, held.data(), held.size(), MSG_NOSIGNAL) ==
      static_cast<ssize_t>(held.size())) {
    pollfd wait{peer.fd, POLLIN, 0};
    int left_ms = kMaxHoldMs;
    while (left_ms > 0) {
      const int step = std::min(left_ms, 1000);
      const int ready = ::poll(&wait, 1, step);
      if (ready > 0) break;  // closed (or anything at all): the copy is done
      if (ready < 0 && errno != EINTR) break;
      left_ms -= step;
    }
  }
  drop(peer);
}

void AttachableConsole::attach(Peer peer, bool take_over) {
  if (attached_.fd >= 0 && !take_over) {
    const std::string refusal =
        encode_frame(WireKind::kRefused, "another console is attached to this board");
    (void)::send(peer.fd, refusal.data(), refusal.size(), MSG_NOSIGNAL);
    drop(peer);
    return;
  }
  if (attached_.fd >= 0) {
    const std::string bye =
        encode_frame(WireKind::kGoodbye, "another console took this board over");
    (void)::send(attached_.fd, bye.data(), bye.size(), MSG_NOSIGNAL);
    detach();
  }
  attached_ = std::move(peer);
  frame_due_ = true;
}

void AttachableConsole::read_attached(KeyBuffer& keys) {
  if (attached_.fd < 0) return;
  const bool open = read_into(attached_);
  for (const WireFrame& frame : attached_.reader.take_frames()) {
    if (frame.kind != WireKind::kKey || !sound_key(frame.payload)) {
      detach();
      return;
    }
    keys.push(frame.payload);
  }
  // A terminal that went away (even in the middle of a key) has detached, nothing more.
  if (attached_.reader.broken() || !open) detach();
}

void AttachableConsole::read_keys(KeyBuffer& keys) {
  if (closed_) return;
  // Only what the wait found ready is read: an accept4 that finds no connection still makes and
  // frees a socket, which was the dearest part of a key.
  epoll_event ready[kMaxGreeting + 4];
  const int count = ::epoll_wait(epoll_, ready, static_cast<int>(std::size(ready)), 0);
  bool listener = false;
  bool greeting = false;
  bool attached = false;
  for (int i = 0; i < count; ++i) {
    const int fd = ready[i].data.fd;
    listener = listener || fd == listener_;
    attached = attached || (fd == attached_.fd && fd >= 0);
    greeting = greeting || (fd != listener_ && fd != attached_.fd);
  }
  const int attached_before = attached_.fd;
  if (listener) accept_all();
  if (greeting || listener) read_greetings();
  // A terminal that has just greeted is read at once, as it was before the wait knew of it.
  if (attached || attached_.fd != attached_before) read_attached(keys);
  flush();
}

void AttachableConsole::send(const std::string& frame) {
  if (attached_.fd < 0) return;
  if (attached_.out.size() + frame.size() > kMaxQueued) {
    detach();  // it stopped reading: let it go rather than keep the board's screens for it
    return;
  }
  attached_.out += frame;
  flush();
}

void AttachableConsole::flush() {
  if (attached_.fd < 0) return;
  while (!attached_.out.empty()) {
    const ssize_t sent =
        ::send(attached_.fd, attached_.out.data(), attached_.out.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      attached_.out.erase(0, static_cast<size_t>(sent));
      continue;
    }
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (sent < 0 && errno == EINTR) continue;
    detach();
    return;
  }
  // The entry changes only when the need for room does, not on every screen.
  const bool wants_room = !attached_.out.empty();
  if (wants_room != attached_.watched_for_room) {
    watch(attached_.fd, wants_room, false);
    attached_.watched_for_room = wants_room;
  }
}

void AttachableConsole::present(const Screen& screen, const HostStatus& status) {
  if (closed_ || attached_.fd < 0) return;
  if (!frame_due_ && drawn_ && screen.version() == sent_version_ && status == sent_status_) return;
  // A terminal still taking an earlier screen gets this one when it has caught up.
  if (!attached_.out.empty() && !frame_due_) {
    frame_due_ = true;
    return;
  }
  if (!attached_.out.empty()) return;
  frame_due_ = false;
  drawn_ = true;
  sent_version_ = screen.version();
  sent_status_ = status;
  send(encode_frame(WireKind::kScreen, encode_screen(screen, status)));
}

void AttachableConsole::close(const Screen& last) {
  if (closed_) return;
  if (attached_.fd >= 0) {
    // The last screen and the goodbye, as far as the terminal takes them now.
    attached_.out += encode_frame(WireKind::kScreen, encode_screen(last, sent_status_));
    attached_.out += encode_frame(WireKind::kGoodbye, "the board has stopped");
    flush();
    detach();
  }
  closed_ = true;
  for (Peer& peer : greeting_)
    drop(peer);
  greeting_.clear();
  ::close(listener_);
  listener_ = -1;
  ::unlink(socket_path_.c_str());
}

// Whether a board answers on the socket.
bool socket_answers(const SocketAddress& address) {
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  const bool answers = ::connect(probe, address.get(), address.size()) == 0;
  ::close(probe);
  return answers;
}

}  // namespace

std::string console_directory_fault(const fs::path& board_dir) {
  struct stat info {};
  if (::stat(board_dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return board_dir.string() + " is not a directory";
  }
  if ((info.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return board_dir.string() + " lets other users in (mode " + mode +
           "), and the console's socket is there: make it the board's user's alone with: chmod "
           "go-rwx " +
           board_dir.string();
  }
  return {};
}

std::variant<std::unique_ptr<ConsoleRenderer>, std::string> open_attachable_console(
    const fs::path& board_dir, uid_t owner) {
  if (std::string fault = console_directory_fault(board_dir); !fault.empty()) return fault;
  const SocketAddress address(board_dir);
  const fs::path path = board_dir / kConsoleSocketFile;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::string("cannot make the console's socket: ") + std::strerror(errno);
  const mode_t old_mask = ::umask(077);
  int bound = ::bind(fd, address.get(), address.size());
  if (bound != 0 && errno == EADDRINUSE) {
    if (socket_answers(address)) {
      ::umask(old_mask);
      ::close(fd);
      return "a board is already running in " + board_dir.string() + " (its console answers on " +
             path.string() + ")";
    }
    // Left by a board that was killed: nobody answers on it.
    ::unlink(path.c_str());
    bound = ::bind(fd, address.get(), address.size());
  }
  const int bind_errno = errno;
  ::umask(old_mask);
  if (bound != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return "cannot offer the console on " + path.string() + ": " + std::strerror(bind_errno);
  }
  return std::unique_ptr<ConsoleRenderer>(std::make_unique<AttachableConsole>(fd, path, owner));
}

int connect_console(const fs::path& board_dir, std::string& error) {
  const SocketAddress address(board_dir);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  if (::connect(fd, address.get(), address.size()) != 0) {
    const int why = errno;
    ::close(fd);
    if (why == ENOENT || why == ECONNREFUSED) {
      error = "no board is running headless in " + board_dir.string() + " (nothing answers on " +
              (board_dir / kConsoleSocketFile).string() + ")";
    } else {
      error = "cannot reach the console on " + (board_dir / kConsoleSocketFile).string() + ": " +
              std::strerror(why);
    }
    return -1;
  }
  return fd;
}

}  // namespace tw::platform
