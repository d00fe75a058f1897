/*
 * Connects this terminal to the console of a running board and relays between the two until either
 * side ends it. greet opens the connection, sends the hello and waits for the first frame;
 * attach_console decides on that frame, and after a refusal may greet again with the take-over
 * role. The socket and the reader then pass to an Attached, whose run draws the screens that
 * arrive and sends the keys typed. The reader moves along with the socket because it may already
 * hold frames that followed the first.
 */
#include "host/console_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "platform/console/attachable_console.h"
#include "platform/console/console_renderer.h"
#include "platform/console/console_wire.h"
#include "platform/console/keyboard.h"
#include "platform/console/screen.h"

namespace tw::host {
namespace {

bool send_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // send may take only part of the bytes, so done moves on until all have gone. MSG_NOSIGNAL
    // turns a closed peer into an error return, where SIGPIPE would by default end the process
    // before the console is closed.
    const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    done += static_cast<size_t>(sent);
  }
  return true;
}

// Reads what the socket has into the reader (blocking for the first bytes); false at its end.
bool receive(int fd, platform::WireReader& reader) {
  char buffer[16384];
  ssize_t got;
  do {
    got = ::recv(fd, buffer, sizeof buffer, 0);
  } while (got < 0 && errno == EINTR);
  // 0 is the peer's orderly close. A stream the reader calls broken counts as ended too, so
  // callers have one case to handle.
  if (got <= 0) return false;
  reader.feed(std::string_view(buffer, static_cast<size_t>(got)));
  return !reader.broken();
}

// The first answer to a hello: the screen, a refusal, or nothing (the board went).
struct Greeted {
  // Nothing in this struct closes it: whoever holds the Greeted must, even when first is empty.
  int fd = -1;
  platform::WireReader reader;
  std::optional<platform::WireFrame> first;
};

Greeted greet(const std::filesystem::path& board, platform::HelloRole role, std::string& error) {
  Greeted g;
  g.fd = platform::connect_console(board, error);
  if (g.fd < 0) return g;
  if (!send_all(g.fd, platform::encode_hello(role))) {
    error = "the board closed its console";
    return g;
  }
  while (!g.first) {
    if (!receive(g.fd, g.reader)) {
      error = "the board closed its console";
      return g;
    }
    std::vector<platform::WireFrame> frames = g.reader.take_frames();
    if (!frames.empty()) {
      g.first = std::move(frames[0]);
      // Anything after the first frame is fed again below, in order.
      for (size_t i = 1; i < frames.size(); ++i)
        g.reader.feed(platform::encode_frame(frames[i].kind, frames[i].payload));
    }
  }
  return g;
}

// Asks on the terminal, before the console takes it, whether to take the console over.
bool ask_take_over(const std::string& refusal) {
  std::cerr << "tarnwick: " << refusal << ".\n";
  if (!::isatty(STDIN_FILENO)) return false;
  std::cerr << "Take it over (the other console is detached)? [y/N]: " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

// Owns the socket from construction on and closes it once, which is why it cannot be copied.
// console_ is null until run makes it, and take and leave use it unchecked, so run must make it
// first.
class Attached {
 public:
  Attached(int fd, platform::WireReader reader, int rows)
      : fd_(fd), reader_(std::move(reader)), screen_(rows) {}
  ~Attached() { ::close(fd_); }
  Attached(const Attached&) = delete;
  Attached& operator=(const Attached&) = delete;

  // Runs until a detach (0) or the board's end or goodbye (1).
  int run(const platform::WireFrame& first);

 private:
  // False when the board said goodbye or sent what no board sends.
  bool take(const platform::WireFrame& frame);
  void leave(const std::string& why);

  int fd_;
  platform::WireReader reader_;
  platform::Screen screen_;
  platform::HostStatus status_;
  std::unique_ptr<platform::ConsoleRenderer> console_;
  // Stays empty when take failed for another reason than a goodbye, which is how run picks its
  // message.
  std::string goodbye_;
};

bool Attached::take(const platform::WireFrame& frame) {
  switch (frame.kind) {
    case platform::WireKind::kScreen:
      if (!platform::decode_screen(frame.payload, screen_, status_)) return false;
      status_.notes.push_back(std::string(kDetachKeyName) + " detach");
      return true;
    case platform::WireKind::kBell:
      console_->bell();
      return true;
    case platform::WireKind::kGoodbye:
      goodbye_ = frame.payload;
      return false;
    default:
      return false;
  }
}

void Attached::leave(const std::string& why) {
  console_->close(screen_);
  std::cerr << "tarnwick: " << why << "\n";
}

int Attached::run(const platform::WireFrame& first) {
  try {
    console_ = platform::make_terminal_console();
  } catch (const std::exception& e) {
    std::cerr << "tarnwick: " << e.what() << "\n";
    return 1;
  }
  if (!take(first)) {
    leave(goodbye_.empty() ? "the board sent what no console understands" : goodbye_);
    return 1;
  }
  platform::KeyBuffer typed;
  for (;;) {
    // Frames already in the reader are taken before the wait, since poll reports only bytes still
    // in the socket and could sleep on a screen that has arrived. When several screens are
    // waiting, only the last is drawn.
    for (const platform::WireFrame& frame : reader_.take_frames()) {
      if (!take(frame)) {
        leave(goodbye_.empty() ? "the board sent what no console understands" : goodbye_);
        return 1;
      }
    }
    console_->present(screen_, status_);
    pollfd fds[2] = {{fd_, POLLIN, 0}, {console_->key_fd(), POLLIN, 0}};
    if (::poll(fds, fds[1].fd >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;  // a resize: the next present() follows it
      leave("cannot wait on the console");
      return 1;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      if (!receive(fd_, reader_)) {
        leave("the board has stopped");
        return 1;
      }
    }
    if (fds[1].fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      console_->read_keys(typed);
      while (!typed.empty()) {
        const std::string key = typed.inkey();
        // The detach key is kept here and not sent to the board; keys typed after it are dropped.
        // Only a key of one character is compared, and longer ones go out whole.
        if (key.size() == 1 && key[0] == kDetachKey) {
          leave("detached; the board goes on");
          return 0;
        }
        if (!send_all(fd_, platform::encode_frame(platform::WireKind::kKey, key))) {
          leave("the board has stopped");
          return 1;
        }
      }
      if (console_->key_fd() < 0) {  // the terminal went away
        leave("the terminal has gone; detached");
        return 0;
      }
    }
  }
}

}  // namespace

int attach_console(const std::filesystem::path& board) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::cerr << "tarnwick: the console needs a terminal\n";
    return 1;
  }
  std::string error;
  Greeted g = greet(board, platform::HelloRole::kAttach, error);
  // The refused connection is closed before asking, so no socket waits on the answer; the
  // take-over makes a new one.
  if (g.first && g.first->kind == platform::WireKind::kRefused) {
    ::close(g.fd);
    if (!ask_take_over(g.first->payload)) return 1;
    g = greet(board, platform::HelloRole::kTakeOver, error);
  }
  if (!g.first) {
    if (g.fd >= 0) ::close(g.fd);
    std::cerr << "tarnwick: " << error << "\n";
    return 1;
  }
  // Any other first frame gives nullopt, including a second refusal, whose text is printed below.
  const std::optional<int> rows = g.first->kind == platform::WireKind::kScreen
                                      ? platform::screen_payload_rows(g.first->payload)
                                      : std::nullopt;
  if (!rows) {
    ::close(g.fd);
    std::cerr << "tarnwick: "
              << (g.first->kind == platform::WireKind::kRefused ? g.first->payload
                                                                : "the board sent no screen")
              << "\n";
    return 1;
  }
  // From here attached closes the socket. Only the reader is moved out of g, so g.first is still
  // valid for run.
  Attached attached(g.fd, std::move(g.reader), *rows);
  return attached.run(*g.first);
}

}  // namespace tw::host
