/*
 * Runs a body in a forked child under ptrace and stops it at a chosen file change. The parent
 * resumes the child from one system call stop to the next, counts the entries that would change a
 * file, and kills the child at the n-th. If the child ends first, its exit status tells a finished
 * body from a failed one.
 */
#include "support/crash_points.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

namespace tw::testing {
namespace {

constexpr int kTraceFailed = 3;
constexpr int kBodyFailed = 2;

// Opening without these flags alters nothing by itself; later writes through the descriptor are
// counted on their own.
bool opens_for_change(uint64_t flags) {
  return (flags & (O_CREAT | O_TRUNC)) != 0;
}

// Whether a system call about to run changes a file.
bool changes_a_file(const __ptrace_syscall_info& info) {
  const uint64_t nr = info.entry.nr;
  const uint64_t* args = info.entry.args;
  switch (nr) {
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev:
    case SYS_pwritev:
    case SYS_pwritev2:
      return args[0] > 2;  // not standard input, output or error
    case SYS_openat:
      // The flags are the third argument here because openat takes a directory descriptor first;
      // in open they are the second.
      return opens_for_change(args[2]);
#ifdef SYS_open
    case SYS_open:
      return opens_for_change(args[1]);
#endif
#ifdef SYS_creat
    case SYS_creat:
#endif
#ifdef SYS_rename
    case SYS_rename:
#endif
#ifdef SYS_unlink
    case SYS_unlink:
#endif
#ifdef SYS_truncate
    case SYS_truncate:
#endif
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_unlinkat:
    case SYS_ftruncate:
    case SYS_fallocate:
      return true;
    default:
      return false;
  }
}

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error("run_killed_at_change: " + what + ": " + std::strerror(errno));
}

// Waits for the child; a child that ended is judged here.
int wait_for(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) fail("waitpid");
  }
  return status;
}

void judge_end(int status) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  if (WIFEXITED(status) && WEXITSTATUS(status) == kTraceFailed) {
    throw std::runtime_error("run_killed_at_change: the child cannot be traced (ptrace refused)");
  }
  if (WIFEXITED(status)) throw std::runtime_error("run_killed_at_change: the body failed");
  throw std::runtime_error("run_killed_at_change: the body died of signal " +
                           std::to_string(WTERMSIG(status)));
}

}  // namespace

// Just the forked thread is traced, so the body must make its changes itself and not in threads or
// processes it starts.
bool run_killed_at_change(int n, const std::function<void()>& body) {
  const pid_t child = ::fork();
  if (child < 0) fail("fork");
  if (child == 0) {
    // The child stops itself before the body begins, giving the parent time to set its options
    // before the first change.
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(kTraceFailed);
    ::raise(SIGSTOP);
    try {
      body();
    } catch (...) {
      ::_exit(kBodyFailed);
    }
    ::_exit(0);
  }
  int status = wait_for(child);
  if (!WIFSTOPPED(status)) {
    judge_end(status);
    throw std::runtime_error("run_killed_at_change: the child never stopped to be traced");
  }
  // TRACESYSGOOD sets bit 0x80 in system call stops, which tells them from a real SIGTRAP;
  // EXITKILL ends the child if the test process dies.
  if (::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0)
    fail("PTRACE_SETOPTIONS");
  int changes = 0;
  int deliver = 0;
  for (;;) {
    if (::ptrace(PTRACE_SYSCALL, child, nullptr, deliver) != 0) fail("PTRACE_SYSCALL");
    deliver = 0;
    status = wait_for(child);
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      judge_end(status);
      return false;
    }
    const int signal = WSTOPSIG(status);
    if (signal != (SIGTRAP | 0x80)) {
      // Other signals are passed on at the next resume; swallowing them would hide a crash of the
      // body.
      deliver = signal == SIGSTOP || signal == SIGTRAP ? 0 : signal;
      continue;
    }
    __ptrace_syscall_info info{};
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0) {
      fail("PTRACE_GET_SYSCALL_INFO");
    }
    // A system call stops on entry and again on exit, and counting entries alone avoids doubling.
    // Killed on entry, the call never takes effect: with n = 3, two changes are on disk and the
    // third is not.
    if (info.op == PTRACE_SYSCALL_INFO_ENTRY && changes_a_file(info) && ++changes == n) {
      ::kill(child, SIGKILL);
      (void)wait_for(child);
      return true;
    }
  }
}

}  // namespace tw::testing
