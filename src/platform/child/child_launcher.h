#pragma once
// Starting host programs: an argument vector run by execvp (never through /bin/sh), with its
// working directory, environment and redirections, and the terminal it talks to.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::platform {

// Where a child's standard input and output go when they are not redirected.
enum class ChildTerminal : uint8_t {
  kConsole,  // the sysop's terminal (the console renderer is suspended meanwhile)
  kLine,     // the current call's line (the caller's terminal); the console when there is no call
  kNone,     // /dev/null (also what a console child gets from a console with no terminal to lend)
};

struct ChildSpec {
  std::vector<std::string> argv;  // argv[0] is a host path or a name looked up on PATH
  std::filesystem::path working_directory;
  // The child's own variables (the board's: the drive map, SET variables). They come on top of
  // a short list taken from the host's environment (kHostVariablesForChildren): a program the
  // board starts runs at a caller's bidding and gets none of the sysop's login (agents, tokens,
  // keys, the desktop session). Only the sysop's own shell on the console keeps all of it.
  std::vector<std::pair<std::string, std::string>> environment;
  bool keeps_sysop_environment = false;
  // When the child ends (or is ended), whatever it started and left running is ended too, even
  // in a session of its own; the sysop's own shell may leave programs running.
  bool ends_descendants = true;
  std::optional<std::filesystem::path> stdin_file;
  std::optional<std::filesystem::path> stdout_file;
  bool stdout_append = false;
  ChildTerminal terminal = ChildTerminal::kNone;
  // When the PC clock's monotonic time reaches this, the child is hung up as on a lost carrier
  // (SIGHUP to its process group, then SIGTERM and SIGKILL): the caller's time has run out.
  std::optional<int64_t> end_by_ms;
};

// The variables of the host's environment a child gets, besides its own: what doors, transfer
// protocols and archive listers need to find programs, their files, the terminal, the language
// and the time zone. Names ending in '_' stand for every variable beginning with them (LC_ALL,
// LC_CTYPE ...).
inline constexpr std::string_view kHostVariablesForChildren[] = {
    "PATH", "HOME", "USER", "LOGNAME", "TERM", "LANG", "LANGUAGE", "LC_", "TZ", "TMPDIR"};

// The DOS form of how a program ended: return code in the low byte, termination type in the
// high byte (0 normal, 1 ended by a signal).
struct ChildResult {
  uint16_t dos_exit_code = 0;
  bool started = false;  // false when the program could not be started at all
};

// The current call's line, lent to a child program while it runs (transfer protocols, archive
// listers, doors). The line backends implement it; the launcher asks for it for kLine children.
class LineLender {
 public:
  virtual ~LineLender() = default;
  // The descriptor to give the child as stdin, stdout and stderr (a pty in raw mode relayed to a
  // telnet caller, or the serial device itself), or -1 when no call is on the line. It stays the
  // lender's: the launcher duplicates it onto the child's 0, 1 and 2 and does not close it; the
  // lender closes its own copy in child_started() or take_back(). The child should lead its own
  // session (setsid()), so that a hang-up reaches everything it starts.
  virtual int lend() = 0;
  // The child runs with this process id: on carrier loss the lender sends it SIGHUP, then
  // SIGTERM and SIGKILL a few seconds later.
  virtual void child_started(int pid) = 0;
  // The child has ended: drain what it wrote, then take the line back.
  virtual void take_back() = 0;
  // While set, a child that moves no byte on the line in either direction for this long is
  // hung up as on a lost carrier (a stalled transfer must not hold the line). A lender that
  // cannot see the bytes (a serial device handed over whole) ignores it.
  virtual void set_idle_limit(std::optional<int64_t> limit_ms) { (void)limit_ms; }
  // Told every run of bytes a child writes for the caller, as the caller gets them, so that the
  // sysop's console shows what the caller sees while the line is lent. A lender that cannot see
  // the bytes (a serial device handed over whole) ignores it.
  virtual void watch_lent_output(std::function<void(std::string_view)> watcher) { (void)watcher; }
  // Whether the lent descriptor may become the child's controlling terminal. A serial port may
  // not: when the leader of a session ends, the kernel hangs up its controlling terminal if that
  // is not a pseudo-terminal, and the hang-up drops DTR and with it the call.
  [[nodiscard]] virtual bool lends_controlling_terminal() const { return true; }
};

class ChildLauncher {
 public:
  virtual ~ChildLauncher() = default;
  // Runs the program to its end. Waiting for it blocks; it never spins.
  virtual ChildResult run(const ChildSpec& child_spec) = 0;
};

// Records what would have been run and answers with scripted results, for tests.
class ScriptedLauncher final : public ChildLauncher {
 public:
  using Behaviour = std::function<ChildResult(const ChildSpec&)>;
  ChildResult run(const ChildSpec& child_spec) override;
  // Programs whose argv[0] file name (case-insensitive, without directory) matches run this.
  void on(std::string program_name, Behaviour behaviour);
  [[nodiscard]] const std::vector<ChildSpec>& runs() const { return runs_; }

 private:
  std::vector<std::pair<std::string, Behaviour>> behaviours_;
  std::vector<ChildSpec> runs_;
};

}  // namespace tw::platform

namespace tw::platform {
// A program name looked up on the host's PATH as execvp would: the full path of the first
// executable regular file, or nullopt. A name with a slash is returned as it is.
[[nodiscard]] std::optional<std::string> find_on_host_path(const std::string& name);

class Pc;
// Host programs by fork and execvp. A kConsole child gets the sysop's terminal (the renderer is
// suspended meanwhile); a kLine child gets the line the PC's lender hands out (the console when
// no call is on the line). While a child runs, the PC's event loop keeps running, so the line
// and its relay stay served.
[[nodiscard]] std::unique_ptr<ChildLauncher> make_host_launcher(Pc& pc);
}  // namespace tw::platform
