// Throughput of the whole output path: a 1 MB text file shown without paging to a telnet caller
// on loopback (show_file -> print_text -> send_remote -> PortSend -> UART -> modem -> socket),
// against /bin/cat writing the same file into a loopback TCP socket, measured in the same
// iteration. Both are timed until the reader on the far side has the last byte; cat's time
// includes starting the process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <thread>

#include "board/board.h"
#include "line_rig.h"
#include "loopback.h"
#include "terminal/text_display.h"

extern char** environ;

namespace tw::bench {
namespace {

constexpr size_t kFileBytes = 1 << 20;
constexpr std::string_view kLastLine = "-- the last line of the file --";

// Text lines of 78 characters and CR LF, then a last line the reader knows, about 1 MB in all.
std::string big_text() {
  std::string text;
  text.reserve(kFileBytes + 128);
  const std::string_view words =
      "The quick brown fox jumps over the lazy dog; pack my box with five dozen jugs. ";
  size_t n = 0;
  while (text.size() + 80 < kFileBytes) {
    std::string line;
    while (line.size() < 78)
      line.push_back(words[(n++) % words.size()]);
    text += line + "\r\n";
  }
  text += std::string(kLastLine) + "\r\n";
  return text;
}

// Reads fd until `end` has arrived (or, with an empty `end`, until end of stream); returns the
// bytes read and when the last arrived.
struct Drained {
  size_t bytes = 0;
  SteadyClock::time_point at;
};
Drained drain(int fd, std::string_view end) {
  Drained d;
  std::string tail;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n <= 0) break;
    d.bytes += static_cast<size_t>(n);
    d.at = SteadyClock::now();
    if (end.empty()) continue;
    tail.append(buffer.data(), static_cast<size_t>(n));
    if (tail.find(end) != std::string::npos) break;
    if (tail.size() > end.size()) tail.erase(0, tail.size() - end.size());
  }
  return d;
}

// /bin/cat of the file with its standard output on the server side of a loopback connection.
double cat_seconds(const std::string& path, size_t* bytes) {
  const auto [reader, writer] = loopback_pair();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, writer, STDOUT_FILENO);
  const char* argv[] = {"/bin/cat", path.c_str(), nullptr};
  const auto start = SteadyClock::now();
  pid_t pid = -1;
  const int err =
      ::posix_spawn(&pid, "/bin/cat", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(writer);
  if (err != 0) throw std::runtime_error("cannot start /bin/cat");
  const Drained d = drain(reader, {});
  ::close(reader);
  int status = 0;
  ::waitpid(pid, &status, 0);
  *bytes = d.bytes;
  return std::chrono::duration<double>(d.at - start).count();
}

void BM_ShowFileToTelnetCaller(benchmark::State& state) {
  LineRig rig("throughput");
  const std::string text = big_text();
  const fs::path file = rig.drive_c() / "BIG.TXT";
  std::ofstream(file, std::ios::binary) << text;

  Caller caller(rig.line().port());
  if (!connect_call(rig, caller)) {
    state.SkipWithError("the call did not come up");
    return;
  }
  board::Board b(rig.pc(), rig.port());
  b.call.remote_speed = 19200;
  b.call.port_rate = 38400;
  b.call.rate_locked = true;
  b.user.ansi = 1;
  b.user.page_length = 0;

  double board_total = 0;
  double cat_total = 0;
  size_t board_bytes = 0;
  size_t cat_bytes = 0;
  for (auto _ : state) {
    cat_total += cat_seconds(file.string(), &cat_bytes);

    Drained received;
    std::thread reader([&] { received = drain(caller.fd(), kLastLine); });
    const auto start = SteadyClock::now();
    terminal::show_file(b, "C:\\BIG.TXT", 1);
    while (rig.output_pending())
      rig.pc().wait(100);
    reader.join();
    const double seconds = std::chrono::duration<double>(received.at - start).count();
    board_bytes = received.bytes;
    board_total += seconds;
    state.SetIterationTime(seconds);
  }
  const auto n = static_cast<double>(state.iterations());
  const double board_mbps = static_cast<double>(board_bytes) / (board_total / n) / 1e6;
  const double cat_mbps = static_cast<double>(cat_bytes) / (cat_total / n) / 1e6;
  state.counters["board_MBps"] = board_mbps;
  state.counters["cat_MBps"] = cat_mbps;
  state.counters["board_vs_cat"] = board_mbps / cat_mbps;
  // The regression figure: what one byte costs the board on its way to the caller.
  state.counters["board_ns_per_byte"] = board_total / n / static_cast<double>(board_bytes) * 1e9;
  state.counters["bytes"] = static_cast<double>(board_bytes);
  state.SetBytesProcessed(static_cast<int64_t>(board_bytes) * state.iterations());
}
BENCHMARK(BM_ShowFileToTelnetCaller)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tw::bench
