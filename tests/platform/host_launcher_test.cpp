// Real host programs through the launcher and the command interpreter: arguments reach them
// literally, exit codes and signals come back in the DOS form, descriptors do not leak, and the
// PC keeps serving its devices while a child runs on the caller's line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <set>
#include <sstream>

#include "support/test_pc.h"

namespace tw::platform {
namespace {

namespace fs = std::filesystem;
using testing::TestPc;
using testing::TestPcOptions;

// Each test gets a fresh PC that runs real host programs, with the probe copied into the current
// directory so that a plain "probe" finds it. The probe writes what it saw to REPORT.TXT, while
// text from the interpreter gathers in console_. The two are checked separately.
class HostProgramTest : public ::testing::Test {
 protected:
  HostProgramTest() : pc_(TestPcOptions{.host_programs = true}) {
    fs::create_directories(pc_.drive_c() / "TWBBS");
    EXPECT_TRUE(pc_.dos().change_directory("\\TWBBS"));
    // The probe as a program of the board's directory.
    fs::copy_file(TW_ARGV_PROBE, pc_.drive_c() / "TWBBS" / "PROBE.EXE");
    // A host path, not a DOS one, because the probe is a host program and opens the file itself.
    // It lies outside TWBBS, so it does not mix with what a command leaves in the current
    // directory.
    shell().set_variable("TW_PROBE_OUT", report_path().string());
    // The text adds up over several commands, so a test that compares one command's output exactly
    // must clear console_ first.
    shell().set_console_writer([this](std::string_view text) { console_ += text; });
  }
  CommandInterpreter& shell() { return pc_.pc().command(); }
  fs::path report_path() const { return pc_.drive_c() / "REPORT.TXT"; }
  std::string report() const { return testing::read_host_file(report_path()); }

  TestPc pc_;
  std::string console_;
};

TEST_F(HostProgramTest, ShellCharactersReachTheProgramAsOneLiteralArgument) {
  // The bait for the "rm -rf x" in the command line: it must still be there at the end.
  fs::create_directories(pc_.drive_c() / "TWBBS" / "x");
  // Only double quotes group words, and they are taken off. Backquotes mean nothing here, so
  // "`touch pwned2`" splits at its blank into two arguments, while a|b and a&b stay whole. The
  // redirection is used up by the interpreter and does not show in argv.
  const CommandResult result =
      shell().run_line("probe \"a;rm -rf x$(touch pwned)\" `touch pwned2` a|b a&b > NUL");
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.exit_code, 0);
  const std::string probe = (pc_.drive_c() / "TWBBS" / "PROBE.EXE").string();
  // Only the argv lines before "cwd=" are compared, and compared exactly, so an extra, missing or
  // split argument fails too.
  EXPECT_EQ(report().substr(0, report().find("cwd=")),
            "argv=" + probe +
                "\nargv=a;rm -rf x$(touch pwned)\nargv=`touch\nargv=pwned2`\n"
                "argv=a|b\nargv=a&b\n");
  EXPECT_NE(report().find("cwd=" + (pc_.drive_c() / "TWBBS").string() + "\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(pc_.drive_c() / "TWBBS" / "x"));
  // Had a shell expanded $(...) or the backquotes, touch would have left a file with "pwned" in
  // its name somewhere on the drive.
  for (const auto& entry : fs::recursive_directory_iterator(pc_.drive_c())) {
    EXPECT_EQ(entry.path().filename().string().find("pwned"), std::string::npos);
  }
}

TEST_F(HostProgramTest, ExitCodesAndSignalsComeBackInTheDosForm) {
  shell().set_variable("TW_PROBE_END", "exit 7");
  EXPECT_EQ(shell().run_line("PROBE > NUL").exit_code, 7);
  EXPECT_EQ(pc_.dos().last_exit_code(), 7);
  shell().set_variable("TW_PROBE_END", "signal 9");
  (void)shell().run_line("PROBE > NUL");
  EXPECT_EQ(pc_.dos().last_exit_code(), 0x100 | 9);  // termination type 1 in the high byte

  // A batch file judges its driver by the code.
  pc_.write_file("T.BAT", "@echo off\r\nprobe > NUL\r\nif errorlevel 1 echo failed\r\n");
  // TW_PROBE_END still says "signal 9", so the driver ends with 0x109, which is 265. IF ERRORLEVEL
  // 1 holds for every code from 1 up, so a program killed by a signal counts as failed too.
  shell().run_batch("T.BAT", {});
  EXPECT_EQ(console_, "failed\r\n");
}

TEST_F(HostProgramTest, WhatCannotBeRunIsABadCommandAndNoShellTriesIt) {
  // A script without "#!" is what execvp would hand to /bin/sh; here it does not run at all.
  pc_.write_file("SCRIPT.EXE", "touch ranbyshell\n");
  // With the execute permission set, the host refuses the file for its contents and not for its
  // mode. That is the very case in which execvp falls back to a shell.
  fs::permissions(pc_.drive_c() / "TWBBS" / "SCRIPT.EXE", fs::perms::owner_all);
  pc_.write_file("RESP.EXE", "not a program of this host");
  // Three ways to fail: an executable text without "#!", a file that is no program, called with an
  // argument, and a name that exists nowhere. All must look the same to the caller.
  for (const char* line : {"SCRIPT", "RESP.EXE NEW", "NOSUCHPROGRAMANYWHERE"}) {
    console_.clear();
    const CommandResult result = shell().run_line(line);
    EXPECT_EQ(result.error, "Bad command or file name") << line;
    EXPECT_EQ(console_, "Bad command or file name\r\n") << line;
    EXPECT_EQ(result.exit_code, 127) << line;
  }
  EXPECT_FALSE(fs::exists(pc_.drive_c() / "TWBBS" / "ranbyshell"));

  // The same failure without the interpreter: the launcher reports it in the result, with started
  // false and code 127, and does not throw.
  ChildSpec missing;
  missing.argv = {"/nonexistent/prog"};
  const ChildResult result = pc_.pc().launcher().run(missing);
  EXPECT_FALSE(result.started);
  EXPECT_EQ(result.dos_exit_code, 127);
}

TEST_F(HostProgramTest, ChildrenGetTheirRedirectionsAndVariablesAndNoOtherDescriptors) {
  const int leaky = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
  // A number below 3 would be one of the standard streams, and the check for "fds=0,1,2" could
  // then not show a leak.
  ASSERT_GE(leaky, 3);
  pc_.write_file("IN.TXT", "typed input");
  shell().set_variable("TW_PROBE_READ", "1");
  shell().set_variable("TW_PROBE_VAR", "from SET");
  const CommandResult result = shell().run_line("probe < IN.TXT > OUT.TXT");
  ::close(leaky);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(pc_.read_file("OUT.TXT"), "hello from probe\n");
  const std::string text = report();
  // The newline right after the 2 matters: a leaked descriptor would lengthen the list and break
  // the match.
  EXPECT_NE(text.find("fds=0,1,2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("var=from SET\n"), std::string::npos) << text;
  EXPECT_NE(text.find("stdin=typed input\n"), std::string::npos) << text;
}

// An attached console has no terminal to lend: a child that wants the console (the shell, or a
// line child with no call on the line) gets /dev/null, never the board's own standard streams.
TEST_F(HostProgramTest, AtAnAttachedConsoleAConsoleChildGetsNoTerminal) {
  pc_.set_console_attached(true);
  for (const ChildTerminal terminal : {ChildTerminal::kConsole, ChildTerminal::kLine}) {
    ChildSpec child_spec;
    // Descriptor 1 is left out because it is redirected to the file that carries the answer.
    child_spec.argv = {"sh", "-c", "readlink /proc/self/fd/0 /proc/self/fd/2"};
    child_spec.stdout_file = pc_.drive_c() / "FDS.TXT";
    child_spec.terminal = terminal;
    ASSERT_TRUE(pc_.pc().launcher().run(child_spec).started);
    EXPECT_EQ(testing::read_host_file(pc_.drive_c() / "FDS.TXT"), "/dev/null\n/dev/null\n");
  }
}

// A caller's line: a socket whose far end is served by an event source of the PC, as the line
// backends' relays are.
class SocketLine final : public LineLender, public EventSource {
 public:
  // fds_[0] is the end lent to the child, fds_[1] the caller's end served by this class.
  // Close-on-exec keeps both numbers from passing into a program by themselves.
  SocketLine() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_), 0); }
  ~SocketLine() override {
    ::close(fds_[0]);
    if (fds_[1] >= 0) ::close(fds_[1]);
  }
  // The descriptor is only borrowed: this object keeps it and closes it in its destructor.
  int lend() override {
    events.push_back("lend");
    return fds_[0];
  }
  void child_started(int pid) override { events.push_back(pid > 0 ? "started" : "bad pid"); }
  void take_back() override { events.push_back("take back"); }
  // The index is valid for the set of this round only, so it is taken anew each time; -1 tells
  // dispatch that nothing was added.
  void prepare(PollSet& set) override {
    index_ = fds_[1] >= 0 ? static_cast<long>(set.add(fds_[1], POLLIN)) : -1;
  }
  bool dispatch(const PollSet& set) override {
    if (index_ < 0 || !(set.revents(static_cast<size_t>(index_)) & POLLIN)) return false;
    char buffer[256];
    const ssize_t n = ::read(fds_[1], buffer, sizeof buffer);
    if (n > 0) received.append(buffer, static_cast<size_t>(n));
    // The search runs over all text so far, so a line that arrives in pieces still counts, and
    // answered keeps the reply to one.
    if (received.find('\n') != std::string::npos && !answered) {
      // The caller answers once the program has spoken, and hangs up.
      answered = true;
      // Shutting down only the sending side gives the child an end of file after these 13 bytes,
      // while its output can still be read here.
      EXPECT_EQ(::write(fds_[1], "caller's keys", 13), 13);
      ::shutdown(fds_[1], SHUT_WR);
    }
    return true;
  }
  std::vector<std::string> events;
  std::string received;
  bool answered = false;

 private:
  int fds_[2] = {-1, -1};
  long index_ = -1;
};

TEST(HostLauncher, ALineChildTalksToTheCallerWhileThePcKeepsServingTheLine) {
  // A PC on the real clock, so the launcher waits in the PC's own wait.
  Pc::Devices devices;
  devices.clock = std::make_unique<SystemClock>();
  Pc pc(std::move(devices));
  SocketLine line;
  // The line is registered twice: as lender it hands out the child's end, as event source it
  // serves the other. Without the second nobody would read the child's words or answer them.
  pc.set_line_lender(&line);
  pc.events().add(&line);
  testing::TempDir dir;
  ChildSpec child_spec;
  child_spec.argv = {TW_ARGV_PROBE};
  child_spec.environment = {{"TW_PROBE_READ", "1"}, {"TW_PROBE_OUT", (dir.path() / "R").string()}};
  child_spec.terminal = ChildTerminal::kLine;
  const ChildResult result = pc.launcher().run(child_spec);
  // The line is destroyed before the PC, so the event list must let go of it first.
  pc.events().remove(&line);
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.dos_exit_code, 0);
  EXPECT_EQ(line.received, "hello from probe\n");
  EXPECT_NE(testing::read_host_file(dir.path() / "R").find("stdin=caller's keys\n"),
            std::string::npos);
  // The exact list also proves the order, and that the line was lent and taken back once.
  EXPECT_EQ(line.events, (std::vector<std::string>{"lend", "started", "take back"}));
}

TEST(HostLauncher, ChildrenGetAShortListOfTheHostsEnvironmentAndTheSysopsShellAllOfIt) {
  // The sysop started the board from a desktop login with agents, tickets and cloud keys.
  const std::vector<std::pair<std::string, std::string>> login = {
      {"SSH_AUTH_SOCK", "/tmp/sysop-agent.sock"},
      {"KRB5CCNAME", "FILE:/tmp/krb5cc_0"},
      {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/0/bus"},
      {"XDG_RUNTIME_DIR", "/run/user/0"},
      {"AWS_SECRET_ACCESS_KEY", "secret"},
      {"GITHUB_TOKEN", "token"},
      {"LC_TIME", "C"},
  };
  // Set in the test's own process, which is the host environment the launcher starts from. They
  // are unset again below so that later tests do not see them.
  for (const auto& [name, value] : login)
    ASSERT_EQ(::setenv(name.c_str(), value.c_str(), 1), 0);
  Pc::Devices devices;
  devices.clock = std::make_unique<SystemClock>();
  Pc pc(std::move(devices));
  SocketLine line;
  pc.set_line_lender(&line);
  pc.events().add(&line);
  testing::TempDir dir;
  // Runs the probe once and returns the names, without values, from the "env=" lines of its
  // report. Each run reports to the same file, so it is read before the next one starts.
  const auto names_of = [&](ChildTerminal terminal, bool sysop) {
    ChildSpec child_spec;
    child_spec.argv = {TW_ARGV_PROBE};
    child_spec.environment = {{"TW_PROBE_VAR", "from SET"},
                              {"TW_PROBE_OUT", (dir.path() / "R").string()}};
    child_spec.terminal = terminal;
    child_spec.keeps_sysop_environment = sysop;
    EXPECT_TRUE(pc.launcher().run(child_spec).started);
    std::set<std::string> names;
    std::istringstream report(testing::read_host_file(dir.path() / "R"));
    for (std::string item; std::getline(report, item);)
      if (item.rfind("env=", 0) == 0) names.insert(item.substr(4));
    return names;
  };
  const std::set<std::string> on_line = names_of(ChildTerminal::kLine, false);
  const std::set<std::string> without_terminal = names_of(ChildTerminal::kNone, false);
  // Same terminal as the run before, so the flag alone accounts for the difference.
  const std::set<std::string> sysop_shell = names_of(ChildTerminal::kNone, true);
  pc.events().remove(&line);
  for (const auto& [name, value] : login)
    ::unsetenv(name.c_str());
  for (const std::set<std::string>& names : {on_line, without_terminal}) {
    EXPECT_TRUE(names.contains("PATH"));
    EXPECT_TRUE(names.contains("LC_TIME"));
    EXPECT_TRUE(names.contains("TW_PROBE_VAR")) << "the child's own variables";
    for (const std::string& name : names) {
      // Every name is checked, not just the login ones, so a variable that happens to be set on
      // the test machine must not get through either.
      EXPECT_TRUE(name == "TW_PROBE_VAR" || name == "TW_PROBE_OUT" ||
                  std::ranges::any_of(kHostVariablesForChildren,
                                      [&](std::string_view allowed) {
                                        // An entry ending in an underscore is a prefix: "LC_"
                                        // would admit LC_TIME. Other entries must match in full.
                                        return allowed.back() == '_' ? name.starts_with(allowed)
                                                                     : name == allowed;
                                      }))
          << name << " reached a child";
    }
  }
  for (const auto& [name, value] : login)
    EXPECT_TRUE(sysop_shell.contains(name)) << name;
}

TEST(HostLauncher, WhatAChildLeftBehindInASessionOfItsOwnEndsWithIt) {
  Pc::Devices devices;
  devices.clock = std::make_unique<SystemClock>();
  Pc pc(std::move(devices));
  testing::TempDir dir;
  for (const ChildTerminal terminal : {ChildTerminal::kNone, ChildTerminal::kLine}) {
    ChildSpec child_spec;
    child_spec.argv = {TW_ARGV_PROBE};
    // With setsid the grandchild leaves the child's session and process group, so a signal to that
    // group would miss it.
    child_spec.environment = {{"TW_PROBE_FORK", "setsid"}, {"TW_PROBE_END", "exit 0"}};
    child_spec.stdout_file = dir.path() / "OUT";
    child_spec.terminal = terminal;
    const ChildResult result = pc.launcher().run(child_spec);
    EXPECT_EQ(result.dos_exit_code, 0);
    const std::string heard = testing::read_host_file(dir.path() / "OUT");
    const size_t at = heard.find("grandchild=");
    ASSERT_NE(at, std::string::npos) << heard;
    // The 11 skips "grandchild=", and stoi stops at the first character that is no digit.
    const pid_t grandchild = std::stoi(heard.substr(at + 11));
    // Gone, and reaped: not even a zombie is left of it.
    const bool gone = ::kill(grandchild, 0) != 0 && errno == ESRCH;
    EXPECT_TRUE(gone) << "the orphan outlived the program that started it";
    if (!gone) ::kill(grandchild, SIGKILL);
  }
}

// Throws out of the PC's wait once the child has said hello on the pipe, as a failing device or
// the test bench stopping a program does.
class StopOnHello final : public EventSource {
 public:
  explicit StopOnHello(int fd) : fd_(fd) {}
  void prepare(PollSet& set) override { index_ = set.add(fd_, POLLIN); }
  bool dispatch(const PollSet& set) override {
    if (!(set.revents(index_) & POLLIN)) return false;
    char buffer[256];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) heard.append(buffer, static_cast<size_t>(n));
    // The text is stored before the throw, so the test can still find the grandchild's process
    // number in it.
    if (heard.find("hello") != std::string::npos) throw std::runtime_error("stopped");
    return n > 0;
  }
  std::string heard;

 private:
  int fd_;
  size_t index_ = 0;
};

TEST(HostLauncher, AnErrorDuringTheWaitEndsTheChildAndEverythingItStarted) {
  Pc::Devices devices;
  devices.clock = std::make_unique<SystemClock>();
  Pc pc(std::move(devices));
  int out[2];
  // Close-on-exec matters for the proof below: the children hold the pipe only through their
  // redirected output, not through a stray copy.
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  StopOnHello stop(out[0]);
  pc.events().add(&stop);
  ChildSpec child_spec;
  child_spec.argv = {TW_ARGV_PROBE};
  child_spec.environment = {{"TW_PROBE_FORK", "1"}, {"TW_PROBE_END", "pause"}};
  // ChildSpec takes a path, and this one opens the pipe's writing end again. It must be opened
  // while out[1] still exists, so before the program replaces the process.
  child_spec.stdout_file = "/proc/self/fd/" + std::to_string(out[1]);
  child_spec.terminal = ChildTerminal::kNone;  // a session of its own, as doors and drivers get
  EXPECT_THROW((void)pc.launcher().run(child_spec), std::runtime_error);
  pc.events().remove(&stop);
  ::close(out[1]);
  // The pipe ends when nobody holds it any more: the child and its own child are both gone.
  std::string rest;
  bool ended = false;
  pollfd p{out[0], POLLIN, 0};
  while (::poll(&p, 1, 30'000) > 0) {  // a watchdog, not a timing
    char buffer[256];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) {
      // Only 0 is the end of the pipe; a read error or a timeout leaves ended false and fails the
      // test.
      ended = n == 0;
      break;
    }
    rest.append(buffer, static_cast<size_t>(n));
  }
  ::close(out[0]);
  EXPECT_TRUE(ended) << "the child's own child outlived the run";
  const size_t at = stop.heard.find("grandchild=");
  ASSERT_NE(at, std::string::npos) << stop.heard;
  // Reached with work to do only after a failure, so that the paused grandchild does not stay
  // behind on the machine.
  if (!ended) ::kill(std::stoi(stop.heard.substr(at + 11)), SIGKILL);
}

TEST(HostLauncher, AChildStillRunningAtItsEndByTimeIsHungUpWithWhatItStarted) {
  Pc::Devices devices;
  devices.clock = std::make_unique<SystemClock>();
  Pc pc(std::move(devices));
  int out[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  ChildSpec child_spec;
  child_spec.argv = {TW_ARGV_PROBE};
  child_spec.environment = {{"TW_PROBE_FORK", "1"}, {"TW_PROBE_END", "pause"}};
  child_spec.stdout_file = "/proc/self/fd/" + std::to_string(out[1]);
  child_spec.terminal = ChildTerminal::kNone;
  // A point on the PC's monotonic clock, not a duration: at 5000 ms the child may run until 5200.
  child_spec.end_by_ms = pc.clock().monotonic_ms() + 200;
  const ChildResult result = pc.launcher().run(child_spec);
  ::close(out[1]);
  // SIGHUP is 1, so the code is 0x101: ended by a signal in the high byte, which one in the low.
  EXPECT_EQ(result.dos_exit_code, 0x100 | SIGHUP);
  std::string heard;
  char buffer[256];
  ssize_t n = 0;
  pollfd p{out[0], POLLIN, 0};
  // Reading goes on until the last holder of the writing end is gone, which leaves n at 0.
  while (::poll(&p, 1, 30'000) > 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0)
    heard.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  EXPECT_EQ(n, 0) << "the child's own child outlived the time limit";
  const size_t at = heard.find("grandchild=");
  if (n != 0 && at != std::string::npos) ::kill(std::stoi(heard.substr(at + 11)), SIGKILL);
}

}  // namespace
}  // namespace tw::platform
