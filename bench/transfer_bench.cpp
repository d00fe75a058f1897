// Bulk transfer: a 10 MB ZMODEM download through the board to a telnet caller on loopback
// (choose_download_protocol -> the command interpreter -> ZMODEMD.BAT -> XFER.EXE -> sz, on the
// pty the telnet line lends, relayed with IAC escaping to the caller, whose rz sits behind an
// IAC-aware relay), and the same file uploaded the other way (the caller's sz to XFER.EXE's rz
// through ZMODEMU.BAT), each against the same sz sending to the same rz over a plain loopback
// TCP connection, measured in the same iteration. Both are timed until the receiving end is done.
//
// The board runs on this thread, and its line moves bytes only while the board waits. Once the
// board's call has returned, the board goes on waiting here until the caller's program has
// ended, as a board at its next prompt would: the end of the session (sz's "OO" after the
// ZFIN exchange) may still be queued for the caller's socket, and a receiver that never gets it
// waits out its time-outs (three of 10 s for lrzsz's rz).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <fstream>
#include <random>
#include <thread>

#include "board/board.h"
#include "line_rig.h"
#include "loopback.h"
#include "xferbase/protocols.h"

extern char** environ;

namespace tw::bench {
namespace {

constexpr size_t kFileBytes = 10 * 1000 * 1000;

pid_t spawn_on(const std::vector<std::string>& args, int fd, const fs::path& cwd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<char*> argv;
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int err = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) throw std::runtime_error("cannot start " + args[0]);
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

void fresh(const fs::path& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
}

// sz to rz over a plain loopback connection.
double plain_seconds(const fs::path& file, const fs::path& into) {
  fresh(into);
  const auto [receiver, sender] = loopback_pair();
  const auto start = SteadyClock::now();
  const pid_t rz = spawn_on({"rz", "-b"}, receiver, into);
  const pid_t sz = spawn_on({"sz", "-b", file.string()}, sender, into);
  ::close(receiver);
  ::close(sender);
  wait_for(sz);
  wait_for(rz);
  return seconds_since(start);
}

// The caller's side of the board's transfer: waits for the board's "Beginning transfer now",
// then runs the caller's program (rz or sz) behind a relay that undoes the telnet escaping of
// what arrives and escapes what the program sends. Returns when the program has ended.
void caller_runs(Caller& caller, const std::vector<std::string>& program, const fs::path& cwd,
                 SteadyClock::time_point* ended) {
  if (!caller.read_until("Beginning transfer now")) {
    *ended = SteadyClock::now();
    return;
  }
  const size_t after = caller.got().find("Beginning transfer now") + 22;
  std::string early = caller.got().substr(after);
  int pair[2];
  ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
  const pid_t child = spawn_on(program, pair[1], cwd);
  ::close(pair[1]);
  bool iac = false;
  std::string to_child;
  const auto decode = [&](const char* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const auto b = static_cast<unsigned char>(data[i]);
      if (iac) {
        iac = false;
        if (b == 0xFF) to_child.push_back(static_cast<char>(0xFF));
        continue;  // the board sends no other command during a transfer
      }
      if (b == 0xFF) {
        iac = true;
        continue;
      }
      to_child.push_back(data[i]);
    }
  };
  decode(early.data(), early.size());
  const auto send_all = [](int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  };
  std::vector<char> buffer(1 << 16);
  for (;;) {
    if (!to_child.empty()) {
      send_all(pair[0], to_child);
      to_child.clear();
    }
    pollfd fds[2] = {{caller.fd(), POLLIN, 0}, {pair[0], POLLIN, 0}};
    if (::poll(fds, 2, 30'000) <= 0) break;
    if (fds[0].revents) {
      const ssize_t n = ::recv(caller.fd(), buffer.data(), buffer.size(), 0);
      if (n <= 0) break;
      decode(buffer.data(), static_cast<size_t>(n));
    }
    if (fds[1].revents) {
      const ssize_t n = ::recv(pair[0], buffer.data(), buffer.size(), 0);
      if (n <= 0) break;  // the program has ended
      std::string out;
      for (ssize_t i = 0; i < n; ++i) {
        out.push_back(buffer[static_cast<size_t>(i)]);
        if (static_cast<unsigned char>(buffer[static_cast<size_t>(i)]) == 0xFF)
          out.push_back('\xFF');
      }
      send_all(caller.fd(), out);
    }
  }
  wait_for(child);
  *ended = SteadyClock::now();
  ::close(pair[0]);
  caller.got().clear();
}

// Runs the caller's side on its own thread; finish() serves the board's line until that side has
// ended (at most kCallerLimit), then joins it.
class FarSide {
 public:
  static constexpr auto kCallerLimit = std::chrono::seconds(60);

  FarSide(Caller& caller, std::vector<std::string> program, const fs::path& cwd)
      : thread_([this, &caller, program = std::move(program), cwd] {
          caller_runs(caller, program, cwd, &ended_);
          done_ = true;
        }) {}
  ~FarSide() {
    if (thread_.joinable()) thread_.join();
  }
  FarSide(const FarSide&) = delete;
  FarSide& operator=(const FarSide&) = delete;

  // When the caller's program ended.
  SteadyClock::time_point finish(platform::Pc& pc) {
    const auto limit = SteadyClock::now() + kCallerLimit;
    while (!done_ && SteadyClock::now() < limit)
      pc.wait(10);
    thread_.join();
    return ended_;
  }

 private:
  SteadyClock::time_point ended_;
  std::atomic<bool> done_ = false;
  std::thread thread_;
};

// A board on a telnet call, with a 10 MB file of random bytes in its file directory.
struct TransferRig {
  TransferRig() : rig("transfer"), caller(rig.line().port()), b(rig.pc(), rig.port()) {
    const fs::path twbbs = rig.drive_c() / "TWBBS";
    fs::copy_file(TW_XFER_PROGRAM, twbbs / "XFER.EXE", fs::copy_options::overwrite_existing);
    std::mt19937 gen(10);
    std::string bytes(kFileBytes, '\0');
    for (char& c : bytes)
      c = static_cast<char>(gen());
    std::ofstream(file, std::ios::binary) << bytes;
    connected = connect_call(rig, caller);
    b.files[store::FileNameTable::kBatch] = "C:\\TWBBS\\BATCH\\";
    b.config.com_port = 1;
    b.call.remote_speed = 19200;
    b.call.port_rate = 38400;
    b.call.rate_locked = true;
    b.user.ansi = 0;
  }

  LineRig rig;
  const fs::path file = rig.drive_c() / "TWBBS" / "FILES" / "TEN.BIN";
  const fs::path caller_directory = rig.drive_c() / "caller";
  Caller caller;
  board::Board b;
  bool connected = false;
  double board_total = 0;
  double plain_total = 0;
};

void report(benchmark::State& state, const TransferRig& t) {
  const auto n = static_cast<double>(state.iterations());
  const double board_mbps = double(kFileBytes) / (t.board_total / n) / 1e6;
  const double plain_mbps = double(kFileBytes) / (t.plain_total / n) / 1e6;
  state.counters["board_MBps"] = board_mbps;
  state.counters["plain_MBps"] = plain_mbps;
  state.counters["board_vs_plain"] = board_mbps / plain_mbps;
  state.SetBytesProcessed(static_cast<int64_t>(kFileBytes) * state.iterations());
}

void BM_ZmodemDownloadToTelnetCaller(benchmark::State& state) {
  TransferRig t;
  if (!t.connected) {
    state.SkipWithError("the call did not come up");
    return;
  }
  const fs::path& into = t.caller_directory;
  for (auto _ : state) {
    t.plain_total += plain_seconds(t.file, into);

    fresh(into);
    t.caller.got().clear();
    FarSide far_side(t.caller, {"rz", "-b"}, into);
    t.caller.send("Z");
    const auto start = SteadyClock::now();
    const xferbase::TransferOutcome sent =
        xferbase::choose_download_protocol(t.b, "C:\\TWBBS\\FILES\\TEN.BIN");
    const SteadyClock::time_point ended = far_side.finish(t.rig.pc());
    if (!sent.completed() || fs::file_size(into / "TEN.BIN") != kFileBytes) {
      state.SkipWithError("the board's transfer failed");
      return;
    }
    const double seconds = std::chrono::duration<double>(ended - start).count();
    t.board_total += seconds;
    state.SetIterationTime(seconds);
  }
  report(state, t);
}
BENCHMARK(BM_ZmodemDownloadToTelnetCaller)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The other way: the caller's sz sends the file, and the board's ZMODEMU.BAT (XFER.EXE running
// rz) receives it into the file directory under a new name. Timed from the call until the
// caller's sz has ended: by then the board's rz has closed the whole file (before the ZFIN
// exchange that lets sz go), and the second the board then spends dropping what the caller may
// still send stays out of the figure.
void BM_ZmodemUploadFromTelnetCaller(benchmark::State& state) {
  TransferRig t;
  if (!t.connected) {
    state.SkipWithError("the call did not come up");
    return;
  }
  const fs::path landed = t.rig.drive_c() / "TWBBS" / "FILES" / "UP.BIN";
  for (auto _ : state) {
    t.plain_total += plain_seconds(t.file, t.caller_directory);

    fs::remove(landed);
    t.caller.got().clear();
    FarSide far_side(t.caller, {"sz", "-b", t.file.string()}, t.caller_directory);
    t.caller.send("Z");
    const auto start = SteadyClock::now();
    const xferbase::TransferOutcome upload =
        xferbase::choose_upload_protocol(t.b, "C:\\TWBBS\\FILES\\UP.BIN");
    const SteadyClock::time_point ended = far_side.finish(t.rig.pc());
    if (!upload.completed() || !fs::exists(landed) || fs::file_size(landed) != kFileBytes) {
      state.SkipWithError("the board's transfer failed");
      return;
    }
    const double seconds = std::chrono::duration<double>(ended - start).count();
    t.board_total += seconds;
    state.SetIterationTime(seconds);
  }
  report(state, t);
}
BENCHMARK(BM_ZmodemUploadFromTelnetCaller)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace tw::bench
