/*
 * Copies a board's tree, first asking a running board to hold its writes. snapshot_board opens a
 * WriteHold over the console connection, uses the directory lock to tell a stopped board from one
 * that cannot be held, then calls copy_board. Hold and lock both last as long as their descriptor
 * stays open.
 */
#include "host/board_snapshot.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/console/attachable_console.h"
#include "platform/console/console_wire.h"

namespace tw::host {
namespace fs = std::filesystem;

int lock_board_directory(const fs::path& board) {
  const int fd = ::open(board.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  // LOCK_NB makes a taken lock fail at once instead of waiting for the board to stop.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool board_is_running(const fs::path& board) {
  const int fd = lock_board_directory(board);
  // No descriptor can also mean no such directory, which is not a running board; an existing
  // directory that could not be locked counts as running.
  if (fd < 0) return fs::is_directory(board);
  ::close(fd);
  return false;
}

WriteHold::WriteHold(const fs::path& board, std::string& error) {
  std::string unreachable;
  const int fd = platform::connect_console(board, unreachable);
  // No connection is not an error here: error stays empty and held() is false, leaving the caller
  // to ask the lock.
  if (fd < 0) return;
  const std::string hello = platform::encode_hello(platform::HelloRole::kHold);
  // A board busy with a program on the console reads no hello; the copy then waits no longer.
  timeval limit{30, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  platform::WireReader reader;
  bool held =
      ::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(hello.size());
  while (held) {
    char buffer[256];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    // Zero means the board closed the connection; a negative result includes the 30-second
    // timeout.
    if (got <= 0) {
      held = false;
      break;
    }
    reader.feed(std::string_view(buffer, static_cast<size_t>(got)));
    const auto frames = reader.take_frames();
    // The first complete frame decides, and anything but kHeld is a refusal.
    if (reader.broken() || !frames.empty()) {
      held = !frames.empty() && frames[0].kind == platform::WireKind::kHeld;
      break;
    }
  }
  if (!held) {
    ::close(fd);
    error = "the board in " + board.string() + " did not hold its writes for the copy";
    return;
  }
  // Keeping the connection open is what keeps the writes held; the destructor ends it.
  fd_ = fd;
}

WriteHold::~WriteHold() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> copy_board(const fs::path& board, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) return "cannot make " + to.string() + ": " + ec.message();
  for (auto it = fs::recursive_directory_iterator(board, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::path relative = fs::relative(it->path(), board, ec);
    if (ec) break;
    const fs::path target = to / relative;
    // Links are not followed, so they are copied as links.
    const fs::file_status status = it->symlink_status(ec);
    if (ec) break;
    if (fs::is_directory(status)) {
      fs::create_directories(target, ec);
    } else if (fs::is_regular_file(status)) {
      fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
      if (!ec) fs::permissions(target, fs::status(it->path()).permissions(), ec);
    } else if (fs::is_symlink(status)) {
      fs::copy_symlink(it->path(), target, ec);
    }
    // The console's socket, and anything else that is no file, stays behind.
    if (ec) return "cannot copy " + it->path().string() + ": " + ec.message();
  }
  if (ec) return "cannot read " + board.string() + ": " + ec.message();
  return std::nullopt;
}

std::optional<std::string> snapshot_board(const fs::path& board, const fs::path& to) {
  std::string error;
  // Declared before the copy and destroyed after it returns, so the hold spans the whole copy.
  const WriteHold hold(board, error);
  if (!error.empty()) return error;
  if (!hold.held() && board_is_running(board)) {
    return "the board in " + board.string() +
           " runs with its console in a terminal, which cannot hold its writes for a copy: run "
           "it headless (as the service does), or stop it first";
  }
  return copy_board(board, to);
}

}  // namespace tw::host
