#include "xfer/child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace tw::xfer {

namespace {

// The signal handler's flag: the one thing a handler may touch.
volatile sig_atomic_t g_stop = 0;

void on_stop(int) {
  g_stop = 1;
}

constexpr size_t kChunk = 16384;

// Bytes moving one way, from a descriptor to another, with what is read but not yet written.
struct Pipe {
  int from = -1;
  int to = -1;
  std::string pending;
  bool ended = false;  // `from` reached its end (or failed)

  void read_some() {
    char buffer[kChunk];
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n > 0) {
      pending.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      ended = true;
    }
  }
  void write_some() {
    const ssize_t n = ::write(to, pending.data(), pending.size());
    if (n > 0) {
      pending.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      pending.clear();  // the other side is gone: nothing more can go there
      ended = true;
    }
  }
};

}  // namespace

void watch_stop_signals() {
  struct sigaction action {};
  action.sa_handler = on_stop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait is cut short so we can pass the signal on
  for (const int signal : {SIGHUP, SIGTERM, SIGINT})
    ::sigaction(signal, &action, nullptr);
  // A caller gone from the line must not end us before we have tidied up.
  ::signal(SIGPIPE, SIG_IGN);
}

bool stop_requested() {
  return g_stop != 0;
}

ChildEnd run_child(const ChildRun& run) {
  ChildEnd end;
  if (run.argv.empty()) return end;
  int err_pipe[2];
  int line[2];
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) return end;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line) != 0) {
    ::close(err_pipe[0]);
    ::close(err_pipe[1]);
    return end;
  }
  std::vector<std::string> args = run.argv;
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) {
    for (const int fd : {err_pipe[0], err_pipe[1], line[0], line[1]})
      ::close(fd);
    return end;
  }
  if (pid == 0) {
    for (const int signal : {SIGHUP, SIGTERM, SIGINT, SIGPIPE})
      ::signal(signal, SIG_DFL);
    if (run.file_size_limit) {
      // A write past the limit fails with EFBIG instead of killing the program, so it ends the
      // transfer as an error of its own.
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{*run.file_size_limit, *run.file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::dup2(line[1], 0);
    ::dup2(line[1], 1);
    ::dup2(err_pipe[1], 2);
    if (!run.working_directory.empty() && ::chdir(run.working_directory.c_str()) != 0) ::_exit(127);
    ::setenv("LC_ALL", "C", 1);  // the messages we read are sz's own, untranslated
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(err_pipe[1]);
  ::close(line[1]);
  end.started = true;
  for (const int fd : {0, 1, line[0], err_pipe[0]})
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

  Pipe to_program{0, line[0], {}, false};
  Pipe to_caller{line[0], 1, {}, false};
  bool errors_open = true;
  bool passed_on = false;
  // A hang-up or a stop that reached us goes on to the program, once.
  const auto pass_on_stop = [&] {
    if (!stop_requested() || passed_on) return;
    end.interrupted = true;
    ::kill(pid, SIGTERM);
    passed_on = true;
  };
  // What the program says on its error stream, as far as it has arrived.
  const auto read_errors = [&] {
    char buffer[4096];
    const ssize_t got = ::read(err_pipe[0], buffer, sizeof buffer);
    if (got > 0) {
      if (run.on_error_output) run.on_error_output(std::string_view(buffer, size_t(got)));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      errors_open = false;
    }
  };
  // Until the program has closed its side and everything it wrote is on the line.
  while (!to_caller.ended || !to_caller.pending.empty()) {
    pass_on_stop();
    pollfd fds[5];
    nfds_t count = 0;
    const auto watch = [&](bool wanted, int fd, short events) {
      if (!wanted) return -1;
      fds[count] = {fd, events, 0};
      return static_cast<int>(count++);
    };
    const int caller_in = watch(!to_program.ended && to_program.pending.empty(), 0, POLLIN);
    const int program_in = watch(!to_program.pending.empty(), line[0], POLLOUT);
    const int program_out = watch(!to_caller.ended && to_caller.pending.empty(), line[0], POLLIN);
    const int caller_out = watch(!to_caller.pending.empty(), 1, POLLOUT);
    const int errors = watch(errors_open, err_pipe[0], POLLIN);
    if (::poll(fds, count, -1) < 0) continue;  // a signal: look at it above
    const auto ready = [&](int i) { return i >= 0 && fds[i].revents != 0; };
    if (ready(caller_in)) {
      to_program.read_some();
      // The caller's side ended: the program hears the end of its input.
      if (to_program.ended) ::shutdown(line[0], SHUT_WR);
    }
    if (ready(program_in)) to_program.write_some();
    if (ready(program_out)) to_caller.read_some();
    if (ready(caller_out)) to_caller.write_some();
    if (ready(errors)) read_errors();
    // The caller gone: nothing the program says can reach anyone any more.
    if (to_caller.ended && to_caller.pending.empty()) break;
  }
  ::close(line[0]);
  // What it still says on its error stream, waited for.
  ::fcntl(err_pipe[0], F_SETFL, ::fcntl(err_pipe[0], F_GETFL) & ~O_NONBLOCK);
  while (errors_open) {
    read_errors();
    pass_on_stop();
  }
  ::close(err_pipe[0]);
  int status = 0;
  for (;;) {
    const pid_t got = ::waitpid(pid, &status, 0);
    if (got == pid) break;
    if (got < 0 && errno != EINTR) break;
    pass_on_stop();
  }
  if (WIFEXITED(status)) end.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.exit_code = 128 + WTERMSIG(status);
  if (stop_requested()) end.interrupted = true;
  return end;
}

}  // namespace tw::xfer
