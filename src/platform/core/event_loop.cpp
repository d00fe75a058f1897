/*
 * Merges the descriptors and deadlines of the registered sources into one poll() call and hands
 * the outcome back to them. Each turn runs prepare, poll and dispatch in that order, and prepare
 * empties the shared set, so an index from PollSet::add holds only until the next turn. Sources
 * are held as plain pointers and not owned, so one must be removed before it is destroyed.
 */
#include "platform/core/event_loop.h"

#include <algorithm>
#include <cerrno>
#include <limits>

namespace tw::platform {

size_t PollSet::add(int fd, short events) {
  fds_.push_back(pollfd{fd, events, 0});
  return fds_.size() - 1;
}

short PollSet::revents(size_t index) const {
  return index < fds_.size() ? fds_[index].revents : short{0};
}

void PollSet::wake_at(int64_t monotonic_ms) {
  // The earliest request wins, and -1 means none has been made yet.
  if (deadline_ < 0 || monotonic_ms < deadline_) deadline_ = monotonic_ms;
}

void PollSet::clear() {
  fds_.clear();
  deadline_ = -1;
}

void EventLoop::add(EventSource* source) {
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) {
    sources_.push_back(source);
  }
}

void EventLoop::remove(EventSource* source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

PollSet& EventLoop::prepare() {
  set_.clear();
  // A source may add or remove sources while it runs; work on a copy of the list.
  for (EventSource* source : std::vector<EventSource*>(sources_))
    source->prepare(set_);
  return set_;
}

int64_t EventLoop::ms_to_deadline() const {
  if (set_.deadline() < 0) return -1;
  return std::max<int64_t>(0, set_.deadline() - clock_.monotonic_ms());
}

bool EventLoop::dispatch() {
  bool any = false;
  for (EventSource* source : std::vector<EventSource*>(sources_)) {
    // An earlier source may have removed this one, perhaps destroying it, so the pointer is
    // compared before it is used.
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) continue;
    // The call stands left of || so that it runs even when any is already true.
    any = source->dispatch(set_) || any;
  }
  return any;
}

bool EventLoop::wait(int timeout_ms) {
  prepare();
  int64_t limit = timeout_ms;
  const int64_t to_deadline = ms_to_deadline();
  // A negative limit means unbounded: with a deadline 120 ms off, timeouts of -1 and 500 both
  // become 120.
  if (to_deadline >= 0 && (limit < 0 || to_deadline < limit)) limit = to_deadline;
  const int poll_timeout =
      static_cast<int>(std::min<int64_t>(limit, std::numeric_limits<int>::max()));
  auto& fds = set_.fds();
  const int ready = ::poll(fds.data(), fds.size(), poll_timeout);
  if (ready < 0) {
    // After a failed poll, revents is cleared so that dispatch sees no descriptor as ready. An
    // interrupted wait still dispatches, letting due timers run.
    for (pollfd& p : fds)
      p.revents = 0;
    if (errno != EINTR) return false;
  }
  return dispatch();
}

}  // namespace tw::platform
