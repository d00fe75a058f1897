// A small program for the launcher tests. It says hello on stdout, reads stdin to its end when
// TW_PROBE_READ is set, writes what it was started with (arguments, working directory, open
// descriptors, TW_PROBE_VAR, SSH_AUTH_SOCK, the names of its environment, what it read) to the
// file named by TW_PROBE_OUT, one item a line, and ends as TW_PROBE_END says: "exit N",
// "signal N" or "pause" (it waits for a signal). With TW_PROBE_FORK it first starts a child of
// its own that waits for a signal (in a session of its own when TW_PROBE_FORK is "setsid"), and
// names it on stdout ("grandchild=PID").
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {

void write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string open_descriptors() {
  std::string out;
  DIR* d = ::opendir("/proc/self/fd");
  if (!d) return "?";
  std::string list;
  while (const dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || std::stoi(name) == ::dirfd(d)) continue;
    out += (out.empty() ? "" : ",") + name;
  }
  ::closedir(d);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string report;
  for (int i = 0; i < argc; ++i)
    report += "argv=" + std::string(argv[i]) + "\n";
  char cwd[4096];
  report += "cwd=" + std::string(::getcwd(cwd, sizeof cwd) ? cwd : "?") + "\n";
  report += "fds=" + open_descriptors() + "\n";
  if (const char* var = std::getenv("TW_PROBE_VAR")) report += "var=" + std::string(var) + "\n";
  if (const char* agent = std::getenv("SSH_AUTH_SOCK"))
    report += "agent=" + std::string(agent) + "\n";
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    report += "env=" + entry.substr(0, entry.find('=')) + "\n";
  }
  if (const char* fork = std::getenv("TW_PROBE_FORK")) {
    const bool own_session = std::string(fork) == "setsid";
    const pid_t child = ::fork();
    if (child == 0) {
      if (own_session) ::setsid();  // out of the session and process group it was started in
      ::pause();
      ::_exit(0);
    }
    write_all(1, "grandchild=" + std::to_string(child) + "\n");
  }
  write_all(1, "hello from probe\n");
  if (std::getenv("TW_PROBE_READ")) {
    std::string input;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(0, buffer, sizeof buffer)) > 0)
      input.append(buffer, static_cast<size_t>(n));
    report += "stdin=" + input + "\n";
  }
  if (const char* out = std::getenv("TW_PROBE_OUT")) {
    const int fd = ::open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    write_all(fd, report);
    ::close(fd);
  }
  const std::string end = std::getenv("TW_PROBE_END") ? std::getenv("TW_PROBE_END") : "";
  if (end.rfind("signal ", 0) == 0) ::raise(std::atoi(end.c_str() + 7));
  if (end.rfind("exit ", 0) == 0) return std::atoi(end.c_str() + 5);
  if (end == "pause") ::pause();
  return 0;
}
