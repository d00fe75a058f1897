#include "xfer/child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace tw::xfer {

namespace {

volatile sig_atomic_t g_stop = 0;  // set by the signal handler only

void on_stop(int) {
  g_stop = 1;
}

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
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) return end;
  std::vector<std::string> args = run.argv;
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(err_pipe[0]);
    ::close(err_pipe[1]);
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
    ::dup2(err_pipe[1], 2);
    if (!run.working_directory.empty() && ::chdir(run.working_directory.c_str()) != 0) ::_exit(127);
    ::setenv("LC_ALL", "C", 1);  // the messages we read are sz's own, untranslated
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(err_pipe[1]);
  end.started = true;

  bool passed_on = false;
  bool pipe_open = true;
  int status = 0;
  for (;;) {
    if (stop_requested() && !passed_on) {
      end.interrupted = true;
      ::kill(pid, SIGTERM);
      passed_on = true;
    }
    if (pipe_open) {
      pollfd fd{err_pipe[0], POLLIN, 0};
      const int ready = ::poll(&fd, 1, -1);
      if (ready < 0) continue;  // a signal: look at it above
      char buffer[4096];
      const ssize_t n = ::read(err_pipe[0], buffer, sizeof buffer);
      if (n > 0) {
        if (run.on_error_output) run.on_error_output(std::string_view(buffer, size_t(n)));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      pipe_open = false;
      continue;
    }
    const pid_t got = ::waitpid(pid, &status, 0);
    if (got == pid) break;
    if (got < 0 && errno != EINTR) break;
  }
  ::close(err_pipe[0]);
  if (WIFEXITED(status)) end.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.exit_code = 128 + WTERMSIG(status);
  if (stop_requested()) end.interrupted = true;
  return end;
}

}  // namespace tw::xfer
