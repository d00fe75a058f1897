#pragma once
// Ends a child program whose caller has gone: SIGHUP to its process group at once, SIGTERM
// kTermAfterMs later and SIGKILL kKillAfterMs after the hang-up, unless the child has ended
// first. The timers run on the clock; the owner (an event source) forwards prepare() and
// dispatch() to it.
//
// The child should lead its own process group (the launcher starts it with setsid()), so the
// signals reach everything it started; when no such group exists the signal goes to the process
// alone. A signal is sent only while the process is still this process's unreaped child, so a
// reused process id is never hit.

#include <cstdint>

#include "platform/core/clock.h"
#include "platform/core/event_loop.h"

namespace tw::platform {

class ChildHangup {
 public:
  static constexpr int64_t kTermAfterMs = 3000;
  static constexpr int64_t kKillAfterMs = 6000;

  explicit ChildHangup(const Clock& clock) : clock_(clock) {}

  // Sends SIGHUP now and arms the later signals. Nothing when already started for this pid.
  void start(int pid);
  // The child has ended (or the line was taken back): no more signals.
  void cancel();
  [[nodiscard]] bool active() const { return pid_ > 0; }

  void prepare(PollSet& set) const;
  // Sends the signals that are due; true when one was sent.
  bool dispatch();

 private:
  // False when the process is no longer a live child of ours (then nothing more is sent).
  bool send(int signal);

  const Clock& clock_;
  int pid_ = 0;
  int64_t started_ms_ = 0;
  int stage_ = 0;  // signals sent so far
};

}  // namespace tw::platform
