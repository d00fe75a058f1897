/*
 * Moves bytes between a caller's channel and a child program through a raw pty, one loan at a
 * time. A loan opens in lend(), learns its process id in child_started() and ends in take_back().
 * In between, each loop turn passes through prepare() and dispatch(), while caller_changed()
 * pushes typed bytes in from the channel's side. Losing the carrier and staying idle too long both
 * end in the same hang-up timers, and the flags recording them last until the next lend().
 */
#include "platform/child/line_relay.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/core/runtime_error.h"

namespace tw::platform {

namespace {

// A child that keeps the pty open after the one we started has ended could write for ever;
// take_back() passes on at most this much.
constexpr size_t kDrainLimit = 1 << 20;

[[noreturn]] void no_pty(int err) {
  throw RuntimeError(ErrorNumber::kDeviceUnavailable,
                     std::string("no pseudo-terminal for the line: ") + std::strerror(err));
}

}  // namespace

PtyRelay::PtyRelay(EventLoop& events, const Clock& clock, CallerChannel& caller)
    : events_(&events),
      clock_(clock),
      caller_(caller),
      hangup_(clock),
      trace_(RelayTrace::from_environment()) {}

PtyRelay::PtyRelay(const Clock& clock, CallerChannel& caller)
    : events_(nullptr),
      clock_(clock),
      caller_(caller),
      hangup_(clock),
      trace_(RelayTrace::from_environment()) {}

PtyRelay::~PtyRelay() {
  // The relay is in the loop only during a loan, so only then is there something to remove.
  if (lent_ && events_) events_->remove(this);
  close_slave();
  if (master_ >= 0) ::close(master_);
}

int PtyRelay::lend() {
  // A repeated call opens no second pty; after child_started() it returns -1, because the slave
  // copy is closed by then.
  if (lent_) return slave_;
  if (!caller_.carrier()) return -1;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) no_pty(errno);
  std::array<char, 128> name{};
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
      ::ptsname_r(master, name.data(), name.size()) != 0) {
    // Saved first, since close() may overwrite errno.
    const int err = errno;
    ::close(master);
    no_pty(err);
  }
  // O_NOCTTY keeps the pty from becoming this process's own controlling terminal.
  const int slave = ::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    const int err = errno;
    ::close(master);
    no_pty(err);
  }
  termios t{};
  if (::tcgetattr(slave, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
  }
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  ::ioctl(slave, TIOCSWINSZ, &size);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

  master_ = master;
  slave_ = slave;
  lent_ = true;
  child_closed_ = false;
  carrier_lost_ = false;
  child_pid_ = 0;
  to_child_.clear();
  // Idle time counts from the loan until a first byte moves, not from the child's start.
  last_moved_ms_ = clock_.monotonic_ms();
  idle_ended_ = false;
  if (events_) events_->add(this);
  if (trace_) trace_->event(last_moved_ms_, "lent");
  // Whatever the caller typed already waits in the pty for the child.
  feed_child();
  return slave_;
}

void PtyRelay::close_slave() {
  if (slave_ >= 0) ::close(slave_);
  slave_ = -1;
}

void PtyRelay::child_started(int pid) {
  if (!lent_) return;
  child_pid_ = pid;
  if (trace_) trace_->event(clock_.monotonic_ms(), "child started");
  // The child has its own copies; once they are all closed, the master reports it.
  close_slave();
  // The carrier went between lend() and now, when lose_carrier() had no process id to signal.
  if (carrier_lost_) hangup_.start(pid);
}

void PtyRelay::take_back() {
  if (!lent_) return;
  hangup_.cancel();
  // Still open here if child_started() was never called.
  close_slave();
  // What the child wrote before it ended is still in the pty: pass it on.
  read_child(true);
  if (trace_) {
    trace_->event(clock_.monotonic_ms(), "taken back");
    trace_->write_out();
  }
  ::close(master_);
  master_ = -1;
  master_index_ = -1;
  lent_ = false;
  child_pid_ = 0;
  to_child_.clear();
  if (events_) events_->remove(this);
}

void PtyRelay::lose_carrier() {
  carrier_lost_ = true;
  to_child_.clear();
  if (child_pid_ > 0) hangup_.start(child_pid_);
}

void PtyRelay::caller_changed() {
  if (!lent_) return;
  // The flag lets the loss be handled once per loan; dispatch() makes the same test.
  if (!carrier_lost_ && !caller_.carrier()) lose_carrier();
  feed_child();
}

bool PtyRelay::read_child(bool to_the_end) {
  bool any = false;
  std::array<char, kChunk> chunk{};
  // Draining allows 1048576 / 4096 = 256 rounds. A normal turn stops after 16, at most 64 KiB, so
  // a chatty child cannot keep the loop from its other sources.
  const size_t rounds_allowed = to_the_end ? kDrainLimit / kChunk : 16;
  for (size_t rounds = 0; rounds < rounds_allowed; ++rounds) {
    if (!to_the_end && !carrier_lost_ && !caller_.caller_ready()) break;
    const ssize_t n = ::read(master_, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    if (n <= 0) {
      if (trace_ && !child_closed_) trace_->event(clock_.monotonic_ms(), "child side closed");
      child_closed_ = true;  // EIO: every slave descriptor is closed
      break;
    }
    any = true;
    last_moved_ms_ = clock_.monotonic_ms();
    if (trace_) {
      trace_->bytes(last_moved_ms_, RelayTrace::Way::kToCaller,
                    std::string_view(chunk.data(), static_cast<size_t>(n)));
    }
    // Reading goes on without a caller, so a child being hung up does not block on a full pty.
    if (carrier_lost_) continue;
    const std::string_view moved(chunk.data(), static_cast<size_t>(n));
    caller_.to_caller(moved);
    if (watcher_) watcher_(moved);
  }
  return any;
}

bool PtyRelay::feed_child() {
  if (carrier_lost_ || child_closed_ || master_ < 0) return false;
  // Refilled only once empty, so bytes the pty has not yet accepted keep their place ahead of
  // newer ones.
  if (to_child_.empty()) to_child_ = caller_.take_from_caller(kChunk);
  bool any = false;
  while (!to_child_.empty()) {
    const ssize_t n = ::write(master_, to_child_.data(), to_child_.size());
    if (n > 0) {
      last_moved_ms_ = clock_.monotonic_ms();
      if (trace_) {
        trace_->bytes(last_moved_ms_, RelayTrace::Way::kToChild,
                      std::string_view(to_child_).substr(0, static_cast<size_t>(n)));
      }
      // A write may be partial; the rest stays for the next round.
      to_child_.erase(0, static_cast<size_t>(n));
      any = true;
      if (to_child_.empty()) to_child_ = caller_.take_from_caller(kChunk);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // A full pty keeps the rest, and prepare() then asks for POLLOUT; after any other failure
      // the input is dropped.
      if (!(n < 0 && errno == EAGAIN)) to_child_.clear();
      break;
    }
  }
  return any;
}

void PtyRelay::prepare(PollSet& set) {
  master_index_ = -1;
  if (!lent_) return;
  if (master_ >= 0 && !child_closed_) {
    // Even with no events requested, poll() reports POLLHUP and POLLERR, so a closed child side is
    // noticed while the caller is not ready.
    short events = 0;
    if (carrier_lost_ || caller_.caller_ready()) events |= POLLIN;
    if (!to_child_.empty()) events |= POLLOUT;
    master_index_ = static_cast<long>(set.add(master_, events));
  }
  // With the last byte at 10000 and a limit of 60000, the loop wakes at 70000, exactly when
  // idle_too_long() first finds the limit reached.
  if (idle_limit_ms_ && child_pid_ > 0 && !idle_ended_ && !carrier_lost_) {
    set.wake_at(last_moved_ms_ + *idle_limit_ms_);
  }
  hangup_.prepare(set);
}

bool PtyRelay::dispatch(const PollSet& set) {
  if (!lent_) return false;
  bool any = false;
  if (master_index_ >= 0) {
    const short events = set.revents(static_cast<size_t>(master_index_));
    if (events & POLLIN) any = read_child(false) || any;
    if (events & (POLLHUP | POLLERR)) {
      // The child side is closed: whatever is left goes now, or the hang-up would be reported
      // again and again.
      read_child(true);
      if (trace_ && !child_closed_) trace_->event(clock_.monotonic_ms(), "child side hung up");
      child_closed_ = true;
      any = true;
    }
  }
  if (!carrier_lost_ && !caller_.carrier()) {
    lose_carrier();
    any = true;
  }
  // The call stands left of || so that it runs even when any is already true.
  any = feed_child() || any;
  any = idle_too_long() || any;
  any = hangup_.dispatch() || any;
  return any;
}

bool PtyRelay::idle_too_long() {
  if (!idle_limit_ms_ || child_pid_ <= 0 || idle_ended_ || carrier_lost_) return false;
  if (clock_.monotonic_ms() - last_moved_ms_ < *idle_limit_ms_) return false;
  // Set once per loan, so prepare() stops asking for a deadline already past. carrier_lost_ stays
  // false, so output still reaches the caller while the child is ending.
  idle_ended_ = true;
  hangup_.start(child_pid_);
  return true;
}

}  // namespace tw::platform
