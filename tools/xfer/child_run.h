#pragma once
// Runs one protocol program (sz or rz) on the caller's line. Our standard input and output are
// the caller's line (the board lends it to us); the program gets a socket pair instead, which we
// relay to the line. sz and rz flush their terminal when they end, and on a pseudo-terminal that
// throws away their last bytes (the end of the session) before the board has passed them on;
// on a socket the flush does nothing. Its error stream comes to us through a pipe and never
// reaches the caller. A hang-up or a stop signal to us is passed on to it, and we wait for it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::xfer {

struct ChildRun {
  std::vector<std::string> argv;  // argv[0] looked up on PATH
  std::string working_directory;  // "" for ours
  // The largest file the program may write (RLIMIT_FSIZE); a write past it fails.
  std::optional<uint64_t> file_size_limit;
  // Gets what the program writes on its error stream, as it arrives.
  std::function<void(std::string_view)> on_error_output;
};

struct ChildEnd {
  bool started = false;
  int exit_code = 0;         // the exit status, or 128 + the signal that ended it
  bool interrupted = false;  // we were hung up or told to stop meanwhile
};

// Sets up the handlers that record SIGHUP, SIGTERM and SIGINT sent to us (call once, first).
void watch_stop_signals();
// True once one of those signals arrived.
[[nodiscard]] bool stop_requested();

[[nodiscard]] ChildEnd run_child(const ChildRun& run);

}  // namespace tw::xfer
