#include "qwk/door_programs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tw::qwk {

namespace {

constexpr int kChildFailed = 127;

// The environment of a child: the host's short list (as the board's launcher gives), then the
// child's own variables.
std::vector<std::string> child_environment(
    const std::vector<std::pair<std::string, std::string>>& own) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    for (const std::string_view keep : platform::kHostVariablesForChildren) {
      const bool prefix = !keep.empty() && keep.back() == '_';
      if (prefix ? name.rfind(keep, 0) == 0 : name == keep) {
        out.emplace_back(entry);
        break;
      }
    }
  }
  for (const auto& [name, value] : own)
    out.push_back(name + "=" + value);
  return out;
}

void redirect(const char* path, int flags, int target) {
  const int fd = ::open(path, flags | O_CLOEXEC, 0600);
  if (fd < 0) ::_exit(kChildFailed);
  ::dup2(fd, target);
}

// Waits for a child, blocking in poll() on its process descriptor; at `end_by_ms` it is hung up
// as on a lost carrier, then ended. Returns the wait status.
int wait_for(pid_t pid, std::optional<int64_t> end_by_ms) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  int stage = 0;
  while (pidfd >= 0) {
    int timeout = -1;
    if (end_by_ms) {
      const int64_t left = *end_by_ms + stage * 3000 - monotonic_now_ms();
      timeout = static_cast<int>(std::max<int64_t>(0, left));
    }
    pollfd p{pidfd, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready != 0) break;
    static constexpr int kSignals[] = {SIGHUP, SIGTERM, SIGKILL};
    ::kill(pid, kSignals[std::min(stage, 2)]);
    ++stage;
  }
  if (pidfd >= 0) ::close(pidfd);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

pid_t start(const platform::ChildSpec& program, int stdout_pipe) {
  std::vector<std::string> env = child_environment(program.environment);
  std::vector<char*> argv;
  for (const std::string& a : program.argv)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // The child: the caller's line is our own standard input and output already.
  if (program.terminal == platform::ChildTerminal::kNone) {
    redirect("/dev/null", O_RDONLY, STDIN_FILENO);
    redirect("/dev/null", O_WRONLY, STDOUT_FILENO);
  }
  if (program.stdin_file) redirect(program.stdin_file->c_str(), O_RDONLY, STDIN_FILENO);
  if (stdout_pipe >= 0) {
    ::dup2(stdout_pipe, STDOUT_FILENO);
  } else if (program.stdout_file) {
    redirect(program.stdout_file->c_str(),
             O_WRONLY | O_CREAT | (program.stdout_append ? O_APPEND : O_TRUNC), STDOUT_FILENO);
  }
  if (program.terminal == platform::ChildTerminal::kNone) redirect("/dev/null", O_WRONLY, 2);
  if (!program.working_directory.empty() && ::chdir(program.working_directory.c_str()) != 0)
    ::_exit(kChildFailed);
  ::signal(SIGPIPE, SIG_DFL);
  ::execvpe(argv[0], argv.data(), envp.data());
  ::_exit(kChildFailed);
}

uint16_t dos_exit_code(int status) {
  if (WIFEXITED(status)) return static_cast<uint16_t>(WEXITSTATUS(status));
  return static_cast<uint16_t>(0x100 | (WIFSIGNALED(status) ? WTERMSIG(status) : 1));
}

}  // namespace

int64_t monotonic_now_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

platform::ChildResult DoorLauncher::run(const platform::ChildSpec& program) {
  platform::ChildResult result;
  if (program.argv.empty()) return result;
  const pid_t pid = start(program, -1);
  if (pid < 0) return result;
  const int status = wait_for(pid, program.end_by_ms);
  result.started = !(WIFEXITED(status) && WEXITSTATUS(status) == kChildFailed);
  result.dos_exit_code = dos_exit_code(status);
  return result;
}

int run_quietly(const std::vector<std::string>& argv) {
  platform::ChildSpec program;
  program.argv = argv;
  program.terminal = platform::ChildTerminal::kNone;
  DoorLauncher launcher;
  const platform::ChildResult result = launcher.run(program);
  return result.started ? result.dos_exit_code : -1;
}

std::optional<std::string> captured_output(const std::vector<std::string>& argv, size_t most) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  platform::ChildSpec program;
  program.argv = argv;
  program.terminal = platform::ChildTerminal::kNone;
  const pid_t pid = start(program, fds[1]);
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return std::nullopt;
  }
  std::string out;
  bool too_much = false;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (out.size() + static_cast<size_t>(n) > most) {
      too_much = true;
      ::kill(pid, SIGKILL);
      break;
    }
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  const int status = wait_for(pid, std::nullopt);
  if (too_much || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

}  // namespace tw::qwk
