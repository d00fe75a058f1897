#include "platform/child/descendants.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <map>
#include <string>

namespace tw::platform {

namespace {

struct ProcessEntry {
  pid_t pid = 0;
  pid_t parent = 0;
  bool zombie = false;
};

// /proc/PID/stat is "PID (COMMAND) STATE PPID ..."; the command may hold blanks and parentheses,
// so the fields after it are found from its last ')'.
bool read_entry(pid_t pid, ProcessEntry& entry) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[512];
  const ssize_t got = ::read(fd, buffer, sizeof buffer - 1);
  ::close(fd);
  if (got <= 0) return false;
  const std::string text(buffer, static_cast<size_t>(got));
  const size_t close = text.rfind(')');
  if (close == std::string::npos || close + 4 >= text.size()) return false;
  entry.pid = pid;
  entry.zombie = text[close + 2] == 'Z' || text[close + 2] == 'X';
  entry.parent = static_cast<pid_t>(std::strtol(text.c_str() + close + 4, nullptr, 10));
  return true;
}

std::vector<ProcessEntry> all_processes() {
  std::vector<ProcessEntry> out;
  DIR* proc = ::opendir("/proc");
  if (!proc) return out;
  while (const dirent* d = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(d->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    ProcessEntry entry;
    if (read_entry(static_cast<pid_t>(pid), entry)) out.push_back(entry);
  }
  ::closedir(proc);
  return out;
}

// The processes below us, zombies included, without the kept children's subtrees.
std::vector<ProcessEntry> tree_below_us(const std::vector<pid_t>& kept) {
  std::multimap<pid_t, ProcessEntry> by_parent;
  for (const ProcessEntry& e : all_processes())
    by_parent.emplace(e.parent, e);
  std::vector<ProcessEntry> out;
  std::vector<pid_t> parents{::getpid()};
  while (!parents.empty()) {
    const pid_t parent = parents.back();
    parents.pop_back();
    const auto [first, last] = by_parent.equal_range(parent);
    for (auto it = first; it != last; ++it) {
      const ProcessEntry& child = it->second;
      if (parent == ::getpid() && std::find(kept.begin(), kept.end(), child.pid) != kept.end()) {
        continue;
      }
      out.push_back(child);
      parents.push_back(child.pid);
    }
  }
  return out;
}

int64_t now_ms() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1'000'000;
}

// Reaps the zombies that are our own children; true when any was.
bool reap_our_zombies(const std::vector<pid_t>& kept) {
  bool reaped = false;
  for (const ProcessEntry& e : tree_below_us(kept)) {
    if (e.parent != ::getpid() || !e.zombie) continue;
    int status = 0;
    if (::waitpid(e.pid, &status, WNOHANG) == e.pid) reaped = true;
  }
  return reaped;
}

// A signal to a process by its descriptor, so that a process id reused since we looked is never
// hit; where the kernel has no process descriptors, by its id.
void send(pid_t pid, int pidfd, int signal) {
  if (pidfd >= 0 && ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0) return;
  if (pidfd < 0) ::kill(pid, signal);
}

struct Target {
  pid_t pid;
  int pidfd;
};

// Opens a descriptor for each live process of the tree, checking that it is still the process
// we saw (its parent unchanged) once the descriptor holds it.
std::vector<Target> open_targets(const std::vector<pid_t>& kept) {
  std::vector<Target> out;
  for (const ProcessEntry& e : tree_below_us(kept)) {
    if (e.zombie) continue;
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, e.pid, 0));
    ProcessEntry again;
    if (pidfd >= 0 && (!read_entry(e.pid, again) || again.parent != e.parent)) {
      ::close(pidfd);
      continue;
    }
    out.push_back({e.pid, pidfd});
  }
  return out;
}

void close_targets(std::vector<Target>& targets) {
  for (const Target& t : targets)
    if (t.pidfd >= 0) ::close(t.pidfd);
  targets.clear();
}

// Waits until every target has ended or the deadline passes, reaping our own as they go.
void wait_for_end(std::vector<Target>& targets, const std::vector<pid_t>& kept,
                  int64_t deadline_ms) {
  for (;;) {
    reap_our_zombies(kept);
    std::vector<pollfd> fds;
    for (const Target& t : targets) {
      if (t.pidfd >= 0) fds.push_back({t.pidfd, POLLIN, 0});
    }
    std::vector<pollfd> waiting;
    if (::poll(fds.data(), fds.size(), 0) >= 0) {
      for (const pollfd& p : fds)
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) waiting.push_back(p);
    }
    const int64_t left = deadline_ms - now_ms();
    if (waiting.empty() || left <= 0) return;
    // Without process descriptors nothing tells us of an end: look again a little later.
    const int timeout = static_cast<int>(std::min<int64_t>(left, 100));
    (void)::poll(waiting.data(), waiting.size(), timeout);
  }
}

}  // namespace

bool become_child_subreaper() {
  return ::prctl(PR_SET_CHILD_SUBREAPER, 1UL, 0UL, 0UL, 0UL) == 0;
}

std::vector<pid_t> direct_children() {
  std::vector<pid_t> out;
  for (const ProcessEntry& e : all_processes())
    if (e.parent == ::getpid()) out.push_back(e.pid);
  return out;
}

std::vector<pid_t> descendants(const std::vector<pid_t>& kept_children) {
  std::vector<pid_t> out;
  for (const ProcessEntry& e : tree_below_us(kept_children))
    if (!e.zombie) out.push_back(e.pid);
  return out;
}

int end_descendants(const std::vector<pid_t>& kept_children, int64_t term_wait_ms) {
  int signalled = 0;
  std::vector<Target> targets = open_targets(kept_children);
  if (targets.empty()) {
    reap_our_zombies(kept_children);
    return 0;
  }
  for (const Target& t : targets) {
    send(t.pid, t.pidfd, SIGTERM);
    send(t.pid, t.pidfd, SIGCONT);  // a stopped process acts on SIGTERM only once it runs
    ++signalled;
  }
  wait_for_end(targets, kept_children, now_ms() + term_wait_ms);
  close_targets(targets);
  // What is left gets SIGKILL; a process that forked meanwhile is found on the next round. A
  // killed process cannot refuse, so a few rounds end them all.
  constexpr int kKillRounds = 8;
  constexpr int64_t kKillWaitMs = 500;
  for (int round = 0; round < kKillRounds; ++round) {
    targets = open_targets(kept_children);
    if (targets.empty()) break;
    for (const Target& t : targets) {
      send(t.pid, t.pidfd, SIGKILL);
      ++signalled;
    }
    wait_for_end(targets, kept_children, now_ms() + kKillWaitMs);
    close_targets(targets);
  }
  reap_our_zombies(kept_children);
  return signalled;
}

}  // namespace tw::platform
