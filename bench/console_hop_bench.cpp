// What the process of an attached console costs a key, whatever the two sides do with it: a key
// frame from one process to another over a Unix stream socket and a screen frame back, both
// sides asleep in poll() until their bytes come, as `tarnwick console` and the board are.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "loopback.h"

namespace tw::bench {
namespace {

constexpr size_t kScreenFrame = 4048;  // a 25-row screen with its head and host line
const std::string kKeyFrame("K\1\0\0\0a", 6);

bool wait_readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, -1) > 0;
}

// The board's side: a screen for every key, until the socket closes.
[[noreturn]] void answer_keys(int fd) {
  const std::string screen(kScreenFrame, ' ');
  char buffer[4096];
  for (;;) {
    if (!wait_readable(fd) || ::recv(fd, buffer, sizeof buffer, 0) <= 0) ::_exit(0);
    if (::send(fd, screen.data(), screen.size(), MSG_NOSIGNAL) < 0) ::_exit(0);
  }
}

// One key every 500 µs (both sides fall asleep between keys, as between a sysop's keys).
// Counters: median and 99th percentile in µs.
void BM_ConsoleSocketHop(benchmark::State& state) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    state.SkipWithError("no socket pair");
    return;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pair[0]);
    answer_keys(pair[1]);
  }
  ::close(pair[1]);
  std::vector<double> us;
  std::vector<char> buffer(16384);
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    const auto start = SteadyClock::now();
    (void)::send(pair[0], kKeyFrame.data(), kKeyFrame.size(), MSG_NOSIGNAL);
    size_t got = 0;
    while (got < kScreenFrame && wait_readable(pair[0])) {
      const ssize_t n = ::recv(pair[0], buffer.data(), buffer.size(), 0);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    const std::chrono::duration<double, std::micro> took = SteadyClock::now() - start;
    state.SetIterationTime(took.count() / 1e6);
    us.push_back(took.count());
  }
  ::close(pair[0]);
  ::waitpid(child, nullptr, 0);
  state.counters["median_us"] = quantile(us, 0.5);
  state.counters["p99_us"] = quantile(us, 0.99);
}
BENCHMARK(BM_ConsoleSocketHop)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tw::bench
