#pragma once
// The PC's one wait: every device that needs the host's attention (the console keyboard, the
// line's sockets and serial ports, a child's pty, a modem's ring timer) is an event source. A
// wait blocks in poll() on all their descriptors until one is ready or the nearest deadline
// passes. Nothing spins.

#include <poll.h>

#include <cstdint>
#include <vector>

#include "platform/core/clock.h"

namespace tw::platform {

class PollSet {
 public:
  // Adds a descriptor to wait on; returns its index for revents().
  size_t add(int fd, short events);
  [[nodiscard]] short revents(size_t index) const;
  // Lowers the deadline to this monotonic time in milliseconds.
  void wake_at(int64_t monotonic_ms);
  [[nodiscard]] int64_t deadline() const { return deadline_; }  // -1: none

  [[nodiscard]] std::vector<pollfd>& fds() { return fds_; }
  [[nodiscard]] const std::vector<pollfd>& fds() const { return fds_; }
  void clear();

 private:
  std::vector<pollfd> fds_;
  int64_t deadline_ = -1;
};

class EventSource {
 public:
  virtual ~EventSource() = default;
  // Adds the descriptors and the next timer this source waits on.
  virtual void prepare(PollSet& set) = 0;
  // Handles what the wait found: ready descriptors (by the indexes prepare() got) and timers
  // that are due by the clock. Returns true when the source did anything.
  virtual bool dispatch(const PollSet& set) = 0;
};

class EventLoop {
 public:
  explicit EventLoop(const Clock& clock) : clock_(clock) {}
  void add(EventSource* source);
  void remove(EventSource* source);

  // Prepares every source and returns the set to wait on (with the sources' nearest deadline).
  PollSet& prepare();
  // poll() on the prepared set for at most timeout_ms (-1: no limit of its own), then
  // dispatches. Returns true when any source did something.
  bool wait(int timeout_ms);
  // Like wait(0): looks without blocking.
  bool poll_now() { return wait(0); }
  // Dispatches the prepared set as it stands (after a wait done elsewhere, e.g. a virtual one).
  bool dispatch();

  // Milliseconds until the sources' nearest deadline after prepare(), or -1.
  [[nodiscard]] int64_t ms_to_deadline() const;

 private:
  const Clock& clock_;
  std::vector<EventSource*> sources_;
  PollSet set_;
  std::vector<size_t> first_index_;
};

}  // namespace tw::platform
