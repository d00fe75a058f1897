// Host programs started by fork and execve of an argument vector: no shell ever stands between
// the caller and the program. While the child runs, the PC's event loop keeps serving its other
// devices; a descriptor for the child's process (pidfd) wakes the wait when it ends.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/child/child_hangup.h"
#include "platform/child/child_launcher.h"
#include "platform/child/descendants.h"
#include "platform/pc/pc.h"

extern char** environ;

namespace tw::platform {

namespace fs = std::filesystem;

namespace {

constexpr uint16_t kCannotRun = 127;

bool passed_to_children(std::string_view name) {
  for (const std::string_view allowed : kHostVariablesForChildren) {
    const bool prefix = allowed.back() == '_';
    if (prefix ? name.rfind(allowed, 0) == 0 && name.size() > allowed.size() : name == allowed) {
      return true;
    }
  }
  return false;
}

// The child's environment: its own variables over the short list taken from the host's (or,
// for the sysop's own shell, over the whole of the host's).
std::vector<std::string> child_environment(const ChildSpec& child_spec) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry = *e;
    const std::string_view name = entry.substr(0, entry.find('='));
    bool left_out = !child_spec.keeps_sysop_environment && !passed_to_children(name);
    for (const auto& [key, value] : child_spec.environment)
      left_out = left_out || key == name;  // replaced
    if (!left_out) env.emplace_back(entry);
  }
  for (const auto& [key, value] : child_spec.environment)
    env.push_back(key + "=" + value);
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings)
    out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Marks every descriptor from 3 up close-on-exec, so the child keeps only 0, 1 and 2 (and the
// pipe that reports a failed exec until the exec closes it).
void mark_close_on_exec_from_3() {
#ifdef SYS_close_range
  constexpr unsigned kCloseRangeCloexec = 1U << 2;
  if (::syscall(SYS_close_range, 3U, ~0U, kCloseRangeCloexec) == 0) return;
#endif
  const long max = std::min<long>(::sysconf(_SC_OPEN_MAX), 65536);
  for (int fd = 3; fd < max; ++fd)
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

void write_errno_and_exit(int pipe_fd, int err) {
  ssize_t ignored = ::write(pipe_fd, &err, sizeof err);
  (void)ignored;
  ::_exit(kCannotRun);
}

uint16_t dos_exit_code(int status) {
  if (WIFSIGNALED(status)) return static_cast<uint16_t>(0x100 | (WTERMSIG(status) & 0xFF));
  if (WIFEXITED(status)) return static_cast<uint16_t>(WEXITSTATUS(status) & 0xFF);
  return 0;
}

// The child's end as an event of the PC's wait.
class ChildExit final : public EventSource {
 public:
  ChildExit(int pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}
  void prepare(PollSet& set) override { index_ = set.add(pidfd_, POLLIN); }
  bool dispatch(const PollSet& set) override {
    if (done_ || !(set.revents(index_) & (POLLIN | POLLHUP))) return false;
    reap(WNOHANG);
    return done_;
  }
  // Collects the child's status; blocking unless WNOHANG.
  void reap(int options) {
    int status = 0;
    pid_t got;
    do {
      got = ::waitpid(pid_, &status, options);
    } while (got < 0 && errno == EINTR);
    if (got == pid_) {
      done_ = true;
      status_ = status;
    } else if (got < 0) {
      done_ = true;  // not ours to reap any more (SIGCHLD ignored): nothing to report
    }
  }
  [[nodiscard]] bool done() const { return done_; }
  [[nodiscard]] int status() const { return status_; }

 private:
  int pid_;
  int pidfd_;
  size_t index_ = 0;
  bool done_ = false;
  int status_ = 0;
};

// The end of the time a child may run: when the clock reaches it the child is hung up, as on a
// lost carrier.
class TimeLimit final : public EventSource {
 public:
  TimeLimit(const Clock& clock, int pid, int64_t end_by_ms)
      : clock_(clock), hangup_(clock), pid_(pid), end_by_ms_(end_by_ms) {}
  void prepare(PollSet& set) override {
    if (hangup_.active()) {
      hangup_.prepare(set);
    } else if (!reached_) {
      set.wake_at(end_by_ms_);
    }
  }
  bool dispatch(const PollSet&) override {
    if (!reached_ && clock_.monotonic_ms() >= end_by_ms_) {
      reached_ = true;
      hangup_.start(pid_);
      return true;
    }
    return hangup_.dispatch();
  }

 private:
  const Clock& clock_;
  ChildHangup hangup_;
  int pid_;
  int64_t end_by_ms_;
  bool reached_ = false;
};

// Everything a run sets up on the parent's side, undone in reverse whatever happens.
struct RunScope {
  Pc& pc;
  bool console = false;
  LineLender* lender = nullptr;
  std::vector<int> fds;
  struct sigaction old_int {};
  struct sigaction old_quit {};
  int pid = -1;
  bool own_session = false;  // the child leads a session and process group of its own
  std::unique_ptr<ChildExit> exit;
  std::unique_ptr<TimeLimit> limit;
  int pidfd = -1;
  std::vector<pid_t> children_before;  // ours before this child started: not its to end
  bool ends_descendants = true;

  explicit RunScope(Pc& p) : pc(p) {}
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

  int keep(int fd) {
    if (fd >= 0) fds.push_back(fd);
    return fd;
  }
  void take_console() {
    console = true;
    pc.renderer().suspend(pc.screen());
    pc.pause_console_keys(true);
    // Ctrl-C and Ctrl-\ at the terminal are the child's, not ours.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &old_int);
    ::sigaction(SIGQUIT, &ignore, &old_quit);
  }
  ~RunScope() {
    if (limit) pc.events().remove(limit.get());
    if (exit) pc.events().remove(exit.get());
    if (pid > 0 && (!exit || !exit->done())) {
      // Unwinding while the child still runs: neither it nor what it started in its own
      // process group may outlive the run. The group cannot be another's while the child is
      // unreaped.
      if (own_session) ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    // Whatever the child started and left behind (a program that left its session with
    // setsid() and became our orphan, or still hangs under one) ends with it, before the line is
    // taken back: nothing of a door outlives it or keeps the caller's line open.
    if (pid > 0 && ends_descendants) {
      try {
        (void)end_descendants(children_before);
      } catch (const std::bad_alloc&) {
        // No memory to look for them with: the next child's sweep finds them.
      }
    }
    if (pidfd >= 0) ::close(pidfd);
    for (int fd : fds)
      ::close(fd);
    if (console) {
      ::sigaction(SIGINT, &old_int, nullptr);
      ::sigaction(SIGQUIT, &old_quit, nullptr);
      pc.pause_console_keys(false);
      pc.renderer().resume();
    }
    if (lender) lender->take_back();
  }
};

class HostLauncher final : public ChildLauncher {
 public:
  // The launcher's process adopts the orphans of the programs it starts, so the sweep after
  // each one finds them all.
  explicit HostLauncher(Pc& pc) : pc_(pc) { (void)become_child_subreaper(); }
  ChildResult run(const ChildSpec& child_spec) override;

 private:
  void wait_for(RunScope& scope);
  Pc& pc_;
};

ChildResult HostLauncher::run(const ChildSpec& child_spec) {
  if (child_spec.argv.empty()) return {kCannotRun, false};
  const std::optional<std::string> program = find_on_host_path(child_spec.argv[0]);
  if (!program) return {kCannotRun, false};
  std::vector<std::string> argv_strings = child_spec.argv;
  std::vector<char*> argv = pointers(argv_strings);
  const std::string working_directory = child_spec.working_directory.string();

  RunScope scope(pc_);
  int stdin_fd = -1;
  int stdout_fd = -1;
  if (child_spec.stdin_file) {
    stdin_fd = scope.keep(::open(child_spec.stdin_file->c_str(), O_RDONLY | O_CLOEXEC));
    if (stdin_fd < 0) return {kCannotRun, false};
  }
  if (child_spec.stdout_file) {
    const int flags =
        O_WRONLY | O_CREAT | O_CLOEXEC | (child_spec.stdout_append ? O_APPEND : O_TRUNC);
    stdout_fd = scope.keep(::open(child_spec.stdout_file->c_str(), flags, 0666));
    if (stdout_fd < 0) return {kCannotRun, false};
  }

  // The terminal: the caller's line, the sysop's console (our own 0, 1, 2) or nothing.
  int term_in = 0;
  int term_out = 1;
  int term_err = 2;
  bool line = false;
  bool line_as_terminal = false;
  if (child_spec.terminal == ChildTerminal::kLine && pc_.line_lender()) {
    const int fd = pc_.line_lender()->lend();
    if (fd >= 0) {
      scope.lender = pc_.line_lender();
      term_in = term_out = term_err = fd;
      line = true;
      line_as_terminal = scope.lender->lends_controlling_terminal();
    }
  }
  // A console with no terminal to lend (an attached one) leaves such a child with none: the
  // board's own standard streams are the service manager's, not the sysop's.
  if (child_spec.terminal == ChildTerminal::kNone || (!line && !pc_.console_lends_terminal())) {
    const int null_fd = scope.keep(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (null_fd < 0) return {kCannotRun, false};
    term_in = term_out = term_err = null_fd;
  } else if (!line) {
    scope.take_console();
  }
  const bool own_session = child_spec.terminal == ChildTerminal::kNone || line;
  std::vector<std::string> env_strings = child_environment(child_spec);
  std::vector<char*> envp = pointers(env_strings);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return {kCannotRun, false};
  scope.keep(report[0]);
  const int report_write = report[1];

  scope.children_before = direct_children();
  scope.ends_descendants = child_spec.ends_descendants;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child: only async-signal-safe calls from here to the exec.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(SIGINT, &dfl, nullptr);
    ::sigaction(SIGQUIT, &dfl, nullptr);
    ::sigaction(SIGPIPE, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (own_session) {
      ::setsid();
      if (line_as_terminal && ::isatty(term_in)) ::ioctl(term_in, TIOCSCTTY, 0);
    }
    if (::dup2(stdin_fd >= 0 ? stdin_fd : term_in, 0) < 0 ||
        ::dup2(stdout_fd >= 0 ? stdout_fd : term_out, 1) < 0 || ::dup2(term_err, 2) < 0) {
      write_errno_and_exit(report_write, errno);
    }
    if (!working_directory.empty() && ::chdir(working_directory.c_str()) != 0) {
      write_errno_and_exit(report_write, errno);
    }
    mark_close_on_exec_from_3();
    ::execve(program->c_str(), argv.data(), envp.data());
    write_errno_and_exit(report_write, errno);
  }
  ::close(report_write);
  if (pid < 0) return {kCannotRun, false};
  scope.pid = pid;
  scope.own_session = own_session;

  // The pipe closes at the exec; an errno on it means the program never started.
  int exec_errno = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &exec_errno, sizeof exec_errno);
  } while (got < 0 && errno == EINTR);
  if (scope.lender) scope.lender->child_started(pid);

  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  scope.pidfd = pidfd;
  scope.exit = std::make_unique<ChildExit>(pid, pidfd);
  if (got == static_cast<ssize_t>(sizeof exec_errno) || pidfd < 0) {
    scope.exit->reap(0);  // it ends at once after a failed exec; without a pidfd we must block
  } else {
    pc_.events().add(scope.exit.get());
    if (child_spec.end_by_ms) {
      scope.limit = std::make_unique<TimeLimit>(pc_.clock(), pid, *child_spec.end_by_ms);
      pc_.events().add(scope.limit.get());
    }
    wait_for(scope);
  }
  if (got == static_cast<ssize_t>(sizeof exec_errno)) return {kCannotRun, false};
  return {dos_exit_code(scope.exit->status()), true};
}

void HostLauncher::wait_for(RunScope& scope) {
  while (!scope.exit->done()) {
    if (scope.console) {
      // While the console is the child's there is nothing to draw.
      pc_.events().wait(-1);
      pc_.cpu().deliver();
    } else {
      // A real child runs in real time, so a simulated PC blocks here for it too.
      pc_.wait_in_real_time(-1);
    }
  }
}

}  // namespace

std::unique_ptr<ChildLauncher> make_host_launcher(Pc& pc) {
  return std::make_unique<HostLauncher>(pc);
}

}  // namespace tw::platform
