/*
 * Runs a writer in a forked child under ptrace and watches it enter the system calls that can
 * change a file. The three public functions all go through run_traced and differ in the kill
 * number they pass and in what they read from its Outcome. With 0 the number never matches, since
 * the count is raised before it is compared, so the child runs to its end.
 */
#include "support/kill_points.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>

namespace tw::testing {
namespace {

// Runs the writer in a traced child until it exits or makes file-changing call `kill_at`
// (0: never). Returns the count of such calls seen, or -1 when the child failed.
struct Outcome {
  int changes = 0;
  bool killed = false;
  bool failed = false;
};

// Judges by call number and open flags alone, so a write to a pipe or a terminal counts as well.
// openat has its flags one argument later than open, after the directory descriptor.
bool changes_a_file(const __ptrace_syscall_info& info) {
  const uint64_t nr = info.entry.nr;
  const auto creates = [](uint64_t flags) { return (flags & (O_CREAT | O_TRUNC)) != 0; };
  switch (nr) {
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev:
    case SYS_pwritev:
    case SYS_ftruncate:
    case SYS_truncate:
    case SYS_unlinkat:
    case SYS_renameat:
    case SYS_renameat2:
#ifdef SYS_unlink
    case SYS_unlink:
#endif
#ifdef SYS_rename
    case SYS_rename:
#endif
      return true;
    case SYS_openat:
      return creates(info.entry.args[2]);
#ifdef SYS_open
    case SYS_open:
      return creates(info.entry.args[1]);
#endif
#ifdef SYS_creat
    case SYS_creat:
      return true;
#endif
    default:
      return false;
  }
}

Outcome run_traced(const std::function<void()>& writer, int kill_at) {
  Outcome outcome;
  const pid_t child = ::fork();
  if (child < 0) {
    outcome.failed = true;
    return outcome;
  }
  if (child == 0) {
    // The child stops itself once it is traced, so the parent can set its options before the
    // writer makes a call.
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(3);
    ::raise(SIGSTOP);
    // Leaving through _exit keeps the child from running the test's exit handlers or flushing
    // stdio buffers copied by the fork.
    try {
      writer();
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
    outcome.failed = true;
    return outcome;
  }
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
           PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC);
  int pass_signal = 0;
  for (;;) {
    ::ptrace(PTRACE_SYSCALL, child, nullptr, pass_signal);
    pass_signal = 0;
    if (::waitpid(child, &status, 0) != child) {
      outcome.failed = true;
      return outcome;
    }
    if (WIFEXITED(status)) {
      outcome.failed = WEXITSTATUS(status) != 0;
      return outcome;
    }
    if (WIFSIGNALED(status)) {
      outcome.failed = true;
      return outcome;
    }
    if (!WIFSTOPPED(status)) continue;
    // PTRACE_O_TRACESYSGOOD sets bit 0x80 on system call stops, which tells them from a real
    // SIGTRAP.
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      // A signal for the child itself: deliver it.
      if (WSTOPSIG(status) != SIGTRAP && WSTOPSIG(status) != SIGSTOP)
        pass_signal = WSTOPSIG(status);
      continue;
    }
    __ptrace_syscall_info info{};
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0) continue;
    // Each call stops the child at entry and again at exit; only the entry counts. With kill_at 2
    // the first change is carried out and the second is not.
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY || !changes_a_file(info)) continue;
    ++outcome.changes;
    if (outcome.changes == kill_at) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      outcome.killed = true;
      return outcome;
    }
  }
}

}  // namespace

bool kill_points_available() {
  // Where tracing is refused, the child exits with 3 instead of stopping, and that comes back as
  // failed.
  const Outcome outcome = run_traced([] {}, 0);
  return !outcome.failed;
}

int count_file_changes(const std::function<void()>& writer) {
  const Outcome outcome = run_traced(writer, 0);
  return outcome.failed ? -1 : outcome.changes;
}

bool kill_before_change(const std::function<void()>& writer, int n) {
  const Outcome outcome = run_traced(writer, n);
  return outcome.killed;
}

}  // namespace tw::testing
