#pragma once
// Helpers for tests of lines on host descriptors: a pseudo-terminal whose master side the test
// plays (the modem), a pump that runs the PC's event loop until something holds, and a child
// program started on a descriptor in its own session, as a launcher would start it.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pc/pc.h"

extern char** environ;

namespace tw::testing {

class PtyMaster {
 public:
  PtyMaster() {
    fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0 || ::grantpt(fd_) != 0 || ::unlockpt(fd_) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    std::array<char, 128> name{};
    ::ptsname_r(fd_, name.data(), name.size());
    slave_path_ = name.data();
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  ~PtyMaster() { close(); }
  PtyMaster(const PtyMaster&) = delete;
  PtyMaster& operator=(const PtyMaster&) = delete;

  [[nodiscard]] const std::string& slave_path() const { return slave_path_; }
  void write(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  // Appends what has arrived to received().
  void read() {
    std::array<char, 4096> chunk{};
    for (;;) {
      const ssize_t n = ::read(fd_, chunk.data(), chunk.size());
      if (n <= 0) return;
      received_.append(chunk.data(), static_cast<size_t>(n));
    }
  }
  [[nodiscard]] std::string& received() { return received_; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  std::string slave_path_;
  std::string received_;
};

// Runs the PC's devices (real descriptors, waited on 10 ms at a time) until `done` holds, for at
// most limit_ms of the PC's time: a virtual clock is moved 10 ms a turn, a real one moves by
// itself. False if `done` never holds.
inline bool pump(platform::Pc& pc, const std::function<bool()>& done, int limit_ms = 5000) {
  auto* virtual_clock = dynamic_cast<platform::VirtualClock*>(&pc.clock());
  const int64_t end_ms = pc.clock().monotonic_ms() + limit_ms;
  while (pc.clock().monotonic_ms() < end_ms) {
    if (done()) return true;
    if (virtual_clock) virtual_clock->advance_ms(10);
    pc.events().wait(10);
    pc.cpu().deliver();
  }
  return done();
}

// Starts argv with fd as its stdin, stdout and stderr, leading a new session.
inline int spawn_on(int fd, const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int target = 0; target < 3; ++target)
    posix_spawn_file_actions_adddup2(&actions, fd, target);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int err = ::posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (err != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

// The signal that ended the child, 0 for a normal exit, -1 while it still runs.
inline int child_end(int pid, bool block) {
  int status = 0;
  if (::waitpid(pid, &status, block ? 0 : WNOHANG) != pid) return -1;
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace tw::testing
