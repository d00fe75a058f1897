/*
 * Turns inotify events on one directory into a single flag, which dispatch sets and take_arrival
 * reads and clears, so several arrivals between two calls count as one.
 */
#include "platform/core/directory_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <utility>

namespace tw::platform {

DirectoryWatch::DirectoryWatch(const std::filesystem::path& directory) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ >= 0 &&
      ::inotify_add_watch(fd_, directory.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) < 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

DirectoryWatch::~DirectoryWatch() {
  if (fd_ >= 0) ::close(fd_);
}

bool DirectoryWatch::take_arrival() {
  return std::exchange(arrived_, false);
}

void DirectoryWatch::prepare(PollSet& set) {
  if (fd_ >= 0) index_ = set.add(fd_, POLLIN);
}

bool DirectoryWatch::dispatch(const PollSet& set) {
  if (fd_ < 0 || (set.revents(index_) & POLLIN) == 0) return false;
  // Drains the queue, or poll would report it ready again; the non-blocking descriptor ends the
  // loop once empty.
  std::array<char, 4096> events{};
  while (::read(fd_, events.data(), events.size()) > 0) {
  }
  arrived_ = true;
  return true;
}

}  // namespace tw::platform
