/*
 * Walks one child through SIGHUP, SIGTERM and SIGKILL, with stage_ and started_ms_ carrying the
 * progress from start() through the deadlines that prepare() arms to the signals dispatch() sends.
 */
#include "platform/child/child_hangup.h"

#include <sys/wait.h>

#include <cerrno>
#include <csignal>

namespace tw::platform {

void ChildHangup::start(int pid) {
  if (pid <= 0 || pid == pid_) return;
  pid_ = pid;
  started_ms_ = clock_.monotonic_ms();
  stage_ = 1;
  if (!send(SIGHUP)) cancel();
}

void ChildHangup::cancel() {
  pid_ = 0;
  stage_ = 0;
}

void ChildHangup::prepare(PollSet& set) const {
  if (!active()) return;
  set.wake_at(started_ms_ + (stage_ == 1 ? kTermAfterMs : kKillAfterMs));
}

bool ChildHangup::dispatch() {
  if (!active()) return false;
  const int64_t elapsed = clock_.monotonic_ms() - started_ms_;
  bool sent = false;
  // Both deadlines count from the hang-up, so a first call at 7000 ms sends SIGTERM and falls
  // through to SIGKILL.
  if (stage_ == 1 && elapsed >= kTermAfterMs) {
    stage_ = 2;
    if (!send(SIGTERM)) {
      cancel();
      return false;
    }
    sent = true;
  }
  if (stage_ == 2 && elapsed >= kKillAfterMs) {
    send(SIGKILL);
    cancel();
    sent = true;
  }
  return sent;
}

bool ChildHangup::send(int signal) {
  // Still our child and not yet ended? WNOWAIT leaves it for the launcher to reap.
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return false;
  }
  // info starts zeroed, and WNOHANG leaves si_pid at 0 while the child still runs.
  if (info.si_pid != 0) return false;  // it has ended already
  if (::kill(-pid_, signal) != 0 && errno == ESRCH) ::kill(pid_, signal);
  return true;
}

}  // namespace tw::platform
