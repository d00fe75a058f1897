// dosdoor: runs a DOS door in DOSBox with the caller's line on its COM port.
//
//   dosdoor [--com N] [--dosbox PROGRAM] DOOR.EXE [ARGUMENTS...]
//
// A door batch file runs it like any Linux door: its standard input and output are the caller's
// line (the sysop's console on a local call). It starts DOSBox headless (SDL's dummy video and
// audio drivers: no window, no sound) with the board's drives mounted at their own letters
// (from TWBBS_DRIVES, which the board's command interpreter sets), COM port N (1 to 4, default
// 1) a null-modem line to a socket this program relays to the caller, and the door run in the
// current directory; DOSBox ends when the door does. When the caller hangs up (SIGHUP, or the
// line closes) or the board's time limit ends the door (SIGHUP, SIGTERM), DOSBox is ended too.
//
// The null-modem line is a TCP connection on 127.0.0.1 that DOSBox makes to a port this program
// listens on for that one connection; a connection from any process but the DOSBox it started is
// refused, so no other local user can take the caller's line.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "drive_map/drive_map.h"

namespace fs = std::filesystem;

namespace {

constexpr int kConnectSeconds = 30;  // DOSBox connects within a second or two of starting
constexpr int kEndSeconds = 3;       // then SIGKILL for a DOSBox that will not end

// Three timer ticks (about a sixth of a second) of waiting, as a DOS program:
//   mov cx, 3 / again: sti / hlt / loop again / ret
// DOSBox drops what its serial port still holds when it exits, so this runs after the door and
// before DOSBox's own exit, and the door's last words reach the caller.
constexpr unsigned char kPauseProgram[] = {0xB9, 0x03, 0x00, 0xFB, 0xF4, 0xE2, 0xFC, 0xC3};

int signal_pipe[2] = {-1, -1};

void on_signal(int signal) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signal);
  ssize_t ignored = ::write(signal_pipe[1], &byte, 1);
  (void)ignored;
  errno = saved;
}

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "dosdoor: %s\n", message.c_str());
  std::exit(1);
}

struct Options {
  int com = 1;
  std::string dosbox = "dosbox";
  std::vector<std::string> command;  // the door and its arguments
};

Options parse_options(int argc, char** argv) {
  Options options;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--com" && i + 1 < argc) {
      options.com = std::atoi(argv[++i]);
    } else if (arg == "--dosbox" && i + 1 < argc) {
      options.dosbox = argv[++i];
    } else {
      break;
    }
  }
  for (; i < argc; ++i)
    options.command.emplace_back(argv[i]);
  if (options.command.empty() || options.com < 1 || options.com > 4) {
    std::fprintf(stderr, "usage: dosdoor [--com 1-4] [--dosbox PROGRAM] DOOR.EXE [ARGUMENTS...]\n");
    std::exit(2);
  }
  return options;
}

// --- The board's drives inside DOSBox ---------------------------------------------------------

using Drives = std::map<char, fs::path>;

// The drives TWBBS_DRIVES names ("C=/srv/board;D=/srv/files"), each at its real place, so that
// a host path below a link still finds its drive.
Drives board_drives() {
  const char* text = std::getenv("TWBBS_DRIVES");
  if (text == nullptr || *text == '\0')
    fail("TWBBS_DRIVES is not set: run me from a door batch file");
  std::error_code ec;
  auto map = tw::tools::make_drive_map(text, fs::current_path(ec));
  if (const auto* error = std::get_if<std::string>(&map)) fail(*error);
  Drives drives;
  for (const auto& [letter, root] : std::get<tw::tools::DriveMap>(map).roots) {
    const fs::path real = fs::canonical(root, ec);
    drives[letter] = ec ? root : real;
  }
  return drives;
}

// The DOS path of a host path on one of the drives ("C:\TWBBS\DOORS"), if it is on one.
std::optional<std::string> dos_path(const Drives& drives, const fs::path& host) {
  std::error_code ec;
  const fs::path full = fs::weakly_canonical(host, ec);
  for (const auto& [letter, root] : drives) {
    const fs::path rel = full.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") continue;
    std::string out = std::string{letter, ':'};
    for (const fs::path& part : rel) {
      if (part == ".") continue;
      out += "\\" + part.string();
    }
    if (out.size() == 2) out += "\\";
    for (char& c : out)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
  }
  return std::nullopt;
}

// A word of the command: a host path on a drive becomes its DOS path, anything else stays.
std::string dos_word(const Drives& drives, const std::string& word) {
  if (word.find('/') == std::string::npos) return word;
  return dos_path(drives, word).value_or(word);
}

char free_letter(const Drives& drives) {
  for (char letter = 'Y'; letter > 'C'; --letter) {
    if (drives.count(letter) == 0) return letter;
  }
  fail("no drive letter is free for the pause program");
}

std::string quoted(const fs::path& path) {
  return "\"" + path.string() + "\"";
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) fail("cannot write " + path.string());
}

std::string dosbox_config(const Options& options, const Drives& drives, const fs::path& scratch,
                          char scratch_letter, uint16_t port) {
  std::error_code ec;
  const std::optional<std::string> here = dos_path(drives, fs::current_path(ec));
  if (!here) fail("the current directory is on none of the board's drives");
  std::string command;
  for (const std::string& word : options.command)
    command += (command.empty() ? "" : " ") + dos_word(drives, word);

  std::string serial = "[serial]\n";
  for (int com = 1; com <= 4; ++com) {
    serial += "serial" + std::to_string(com) + "=";
    serial += com == options.com ? "nullmodem server:127.0.0.1 port:" + std::to_string(port) +
                                       " transparent:1 nodelay:1\n"
                                 : "disabled\n";
  }
  std::string mounts;
  for (const auto& [letter, root] : drives)
    mounts += "mount " + std::string(1, letter) + " " + quoted(root) + "\n";
  const std::string scratch_drive = std::string(1, scratch_letter) + ":";
  return "[sdl]\nfullscreen=false\noutput=surface\nautolock=false\n"
         "[dosbox]\nmemsize=16\n"
         "[cpu]\ncore=auto\ncycles=auto\n"
         "[mixer]\nnosound=true\n"
         "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
         "[sblaster]\nsbtype=none\n"
         "[gus]\ngus=false\n"
         "[midi]\nmpu401=none\nmididevice=none\n" +
         serial + "[autoexec]\n@echo off\n" + mounts + "mount " + std::string(1, scratch_letter) +
         " " + quoted(scratch) + "\n" + here->substr(0, 2) + "\ncd " + here->substr(2) + "\n" +
         command + "\n" + scratch_drive + "\\PAUSE.COM\nexit\n";
}

// --- The null-modem connection ----------------------------------------------------------------

int listen_on_loopback(uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) fail(std::string("socket: ") + std::strerror(errno));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 4) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    fail(std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno));
  }
  port = ntohs(address.sin_port);
  return fd;
}

// The inode of the socket whose local end is `from` and remote end `to`, from /proc/net/tcp.
std::optional<unsigned long> tcp_inode(const sockaddr_in& from, const sockaddr_in& to) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  char local[64];
  char remote[64];
  while (std::getline(table, line)) {
    unsigned long inode = 0;
    if (std::sscanf(line.c_str(), "%*d: %63s %63s %*x %*s %*s %*s %*d %*d %lu", local, remote,
                    &inode) != 3) {
      continue;
    }
    const auto matches = [](const char* text, const sockaddr_in& a) {
      unsigned int ip = 0;
      unsigned int port = 0;
      return std::sscanf(text, "%x:%x", &ip, &port) == 2 && ip == a.sin_addr.s_addr &&
             port == ntohs(a.sin_port);
    };
    if (matches(local, from) && matches(remote, to)) return inode;
  }
  return std::nullopt;
}

// Whether process `pid` holds the socket with this inode.
bool process_holds(pid_t pid, unsigned long inode) {
  const std::string wanted = "socket:[" + std::to_string(inode) + "]";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code link_ec;
    if (fs::read_symlink(entry.path(), link_ec).string() == wanted) return true;
  }
  return false;
}

using SteadyClock = std::chrono::steady_clock;

// The milliseconds from now to `deadline`, as poll() takes them; 0 once it has passed.
int ms_until(SteadyClock::time_point deadline) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Accepts DOSBox's connection; -1 when DOSBox ends or is too slow first.
int accept_dosbox(int listener, pid_t dosbox) {
  const auto give_up = SteadyClock::now() + std::chrono::seconds(kConnectSeconds);
  for (int left = ms_until(give_up); left > 0; left = ms_until(give_up)) {
    pollfd wait[2] = {{listener, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}};
    if (::poll(wait, 2, left) < 0 && errno != EINTR) return -1;
    if (wait[1].revents & POLLIN) return -1;  // DOSBox ended, or we are told to stop
    if (!(wait[0].revents & POLLIN)) continue;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) continue;
    sockaddr_in self{};
    length = sizeof self;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &length);
    const std::optional<unsigned long> inode = tcp_inode(peer, self);
    if (inode && process_holds(dosbox, *inode)) return fd;
    ::close(fd);  // somebody else's connection
  }
  return -1;
}

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n =
        fd == STDOUT_FILENO ? ::write(fd, data, size) : ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

enum class End { kDoorEnded, kCallerGone };

// Moves bytes between the caller and DOSBox until one of them goes.
End relay(int connection) {
  char buffer[4096];
  for (;;) {
    pollfd wait[3] = {
        {STDIN_FILENO, POLLIN, 0}, {connection, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}};
    if (::poll(wait, 3, -1) < 0) {
      if (errno == EINTR) continue;
      return End::kCallerGone;
    }
    if (wait[2].revents & POLLIN) {
      unsigned char signal = 0;
      if (::read(signal_pipe[0], &signal, 1) == 1 && signal != SIGCHLD) return End::kCallerGone;
    }
    if (wait[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = ::read(connection, buffer, sizeof buffer);
      if (n <= 0) return End::kDoorEnded;  // DOSBox closed the line: it is exiting
      if (!write_all(STDOUT_FILENO, buffer, static_cast<size_t>(n))) return End::kCallerGone;
    }
    if (wait[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) return End::kCallerGone;
      if (!write_all(connection, buffer, static_cast<size_t>(n))) return End::kDoorEnded;
    }
  }
}

pid_t start_dosbox(const Options& options, const fs::path& scratch, const fs::path& config) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, STDIN_FILENO);
  ::dup2(null, STDOUT_FILENO);
  ::dup2(null, STDERR_FILENO);
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::setenv("HOME", scratch.c_str(), 1);  // DOSBox keeps its own files there, not in ours
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const std::string config_text = config.string();
  const char* argv[] = {options.dosbox.c_str(), "-conf", config_text.c_str(), nullptr};
  ::execvp(argv[0], const_cast<char* const*>(argv));
  ::_exit(127);
}

// The exit status of DOSBox, ending it first when it is still running. Its SIGCHLD wakes the
// wait for it; what else the signal pipe held no longer matters once DOSBox is to end.
int end_dosbox(pid_t pid, bool stop) {
  int status = 0;
  if (stop) ::kill(pid, SIGTERM);
  const auto give_up = SteadyClock::now() + std::chrono::seconds(kEndSeconds);
  for (;;) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    const int left = ms_until(give_up);
    if (left == 0) break;
    pollfd wait{signal_pipe[0], POLLIN, 0};
    if (::poll(&wait, 1, left) > 0) {
      unsigned char signals[64];
      while (::read(signal_pipe[0], signals, sizeof signals) > 0) {
      }
    }
  }
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse_options(argc, argv);
  const Drives drives = board_drives();

  if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) fail("pipe");
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGHUP, SIGTERM, SIGINT, SIGCHLD})
    ::sigaction(signal, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  char scratch_template[] = "/tmp/dosdoor.XXXXXX";
  if (::mkdtemp(scratch_template) == nullptr) fail("cannot make a scratch directory in /tmp");
  const fs::path scratch = scratch_template;
  uint16_t port = 0;
  const int listener = listen_on_loopback(port);
  const fs::path config = scratch / "dosbox.conf";
  write_file(scratch / "PAUSE.COM",
             std::string(reinterpret_cast<const char*>(kPauseProgram), sizeof kPauseProgram));
  write_file(config, dosbox_config(options, drives, scratch, free_letter(drives), port));

  // On a local call the console is a cooked terminal: the door wants every key as it comes.
  termios saved{};
  const bool console = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (console) {
    termios raw = saved;
    ::cfmakeraw(&raw);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }

  const pid_t dosbox = start_dosbox(options, scratch, config);
  End end = End::kDoorEnded;
  if (dosbox < 0) {
    std::fprintf(stderr, "dosdoor: cannot start %s\n", options.dosbox.c_str());
  } else {
    const int connection = accept_dosbox(listener, dosbox);
    ::close(listener);
    if (connection < 0) {
      end = End::kCallerGone;  // no line for the door: DOSBox is not left running without one
    } else {
      const int on = 1;
      ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      end = relay(connection);
      ::close(connection);
    }
  }
  const int status = dosbox > 0 ? end_dosbox(dosbox, end == End::kCallerGone) : 127 << 8;
  if (console) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  std::error_code ec;
  fs::remove_all(scratch, ec);
  if (end == End::kCallerGone) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
