// The keystroke echo round trip of a remote call: the whole board program runs on a real PC (the
// system clock, the virtual modem on a loopback port, the serial driver and the UART) on its own
// thread; a caller on loopback passes the arrival gate, answers the ANSI question and, at
// "Enter name/#: " (get_line echoing what is typed), types a character and waits for its echo.
// Each board round trip is paired with one through a plain loopback echo server in the same
// iteration, so both see the same machine: a poll()-based one for telnet, libssh's own for SSH.
// Keys come at a typist's pace, so both servers have gone to sleep in poll() before each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "lifecycle/program.h"
#include "line_rig.h"
#include "loopback.h"
#include "ssh_loopback.h"
#include "ws_loopback.h"

namespace tw::bench {
namespace {

template <typename AnyCaller>
[[noreturn]] void give_up(const char* what, AnyCaller& caller) {
  // The board thread cannot be stopped from here; end the process with the reason.
  std::fprintf(stderr, "echo benchmark: %s; the caller received:\n%s\n", what,
               caller.got().c_str());
  std::_Exit(1);
}

template <typename AnyCaller>
double round_trip_us(AnyCaller& caller, std::string_view key, std::string_view echo) {
  const size_t from = caller.got().size();
  const auto start = SteadyClock::now();
  caller.send(key);
  if (!caller.read_until(echo, 10'000, from)) give_up("no echo", caller);
  return seconds_since(start) * 1e6;
}

double plain_round_trip_us(int fd) {
  const auto start = SteadyClock::now();
  char c = 'a';
  if (::send(fd, &c, 1, MSG_NOSIGNAL) != 1 || ::recv(fd, &c, 1, MSG_WAITALL) != 1) return 0;
  return seconds_since(start) * 1e6;
}

// A caller from the arrival gate through the ANSI question to "Enter name/#: ".
template <typename AnyCaller>
void reach_the_name_prompt(AnyCaller& caller) {
  if (!caller.read_until("RETURN")) give_up("no arrival prompt", caller);
  caller.send("\r");
  if (!caller.read_until("Can you see ANSI graphics?")) give_up("no ANSI question", caller);
  caller.send("n");
  if (!caller.read_until("Enter name/#: ")) give_up("no logon prompt", caller);
}

// Each iteration times one key's echo from the board and one plain round trip, and sets the
// counters at the end.
template <typename AnyCaller>
void time_echoes(benchmark::State& state, AnyCaller& caller,
                 const std::function<double()>& plain_round_trip) {
  // After each pause the client's own thread wakes slowly: a round trip through a third server
  // wakes it before anything is timed, and the two timed trips take turns going first.
  EchoServer warm_up;
  const int warm = connect_loopback(warm_up.port());
  std::vector<double> board_us;
  std::vector<double> plain_us;
  bool plain_first = true;
  for (auto _ : state) {
    state.PauseTiming();
    (void)plain_round_trip_us(warm);
    state.ResumeTiming();
    double plain_trip = 0;
    if (plain_first) plain_trip = plain_round_trip();
    const double board_trip = round_trip_us(caller, "a", "a");
    if (!plain_first) plain_trip = plain_round_trip();
    plain_first = !plain_first;
    plain_us.push_back(plain_trip);
    board_us.push_back(board_trip);
    state.SetIterationTime(board_trip / 1e6);
    state.PauseTiming();
    (void)round_trip_us(caller, "\b", "\b \b");  // the line stays empty
    // Keys at a typist's pace: the UART takes received bytes no faster than the port rate
    // (38400 bps, with a burst of 64), and a key every few hundred microseconds would empty
    // that budget and measure the line rate instead of the echo.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    state.ResumeTiming();
  }
  ::close(warm);

  const double board_median = quantile(board_us, 0.5);
  const double plain_median = quantile(plain_us, 0.5);
  state.counters["board_median_us"] = board_median;
  state.counters["board_p99_us"] = quantile(board_us, 0.99);
  state.counters["plain_median_us"] = plain_median;
  state.counters["plain_p99_us"] = quantile(plain_us, 0.99);
  state.counters["median_vs_plain"] = plain_median > 0 ? board_median / plain_median : 0;
}

void BM_KeystrokeEcho(benchmark::State& state) {
  LineRig rig("echo");
  std::thread board([&rig] { (void)lifecycle::program_entry(rig.pc(), rig.port()); });
  Caller caller(rig.line().port());
  reach_the_name_prompt(caller);
  EchoServer echo;
  const int plain = connect_loopback(echo.port());
  time_echoes(state, caller, [plain] { return plain_round_trip_us(plain); });
  ::close(plain);
  caller.close();  // the carrier drops: the call ends and the program returns
  board.join();
}
BENCHMARK(BM_KeystrokeEcho)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The same over SSH: the board's SSH line against libssh's own echo server, both reached by the
// same blocking libssh client.
void BM_KeystrokeEchoSsh(benchmark::State& state) {
  LineRig rig("echo-ssh", true);
  std::thread board([&rig] { (void)lifecycle::program_entry(rig.pc(), rig.port()); });
  auto caller = std::make_unique<SshCaller>(rig.line().ssh_port());
  reach_the_name_prompt(*caller);
  SshEchoServer echo(rig.host_key());
  SshCaller plain(echo.port());
  time_echoes(state, *caller, [&plain] { return round_trip_us(plain, "a", "a"); });
  plain.close();
  caller.reset();  // the carrier drops: the call ends and the program returns
  board.join();
}
BENCHMARK(BM_KeystrokeEchoSsh)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The same from a browser's page: the board's web line against a plain echo server of the same
// library, both reached by the same kind of blocking WebSocket caller.
void BM_KeystrokeEchoWeb(benchmark::State& state) {
  LineRig rig("echo-web", false, true);
  std::thread board([&rig] { (void)lifecycle::program_entry(rig.pc(), rig.port()); });
  auto caller = std::make_unique<WebCaller>(rig.line().web_port());
  reach_the_name_prompt(*caller);
  WsEchoServer echo;
  WebCaller plain(echo.port());
  time_echoes(state, *caller, [&plain] { return round_trip_us(plain, "a", "a"); });
  plain.close();
  caller.reset();  // the carrier drops: the call ends and the program returns
  board.join();
}
BENCHMARK(BM_KeystrokeEchoWeb)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tw::bench
