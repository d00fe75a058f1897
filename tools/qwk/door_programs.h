#pragma once
// The programs the door runs: the protocol batch files (through the board's command interpreter,
// whose programs this launcher starts on the door's own standard input and output, the caller's
// line), zip to pack a packet and unzip to look into a reply packet. Every program starts by
// execvp with an argument vector; waits block in poll() on the child's process descriptor.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/child/child_launcher.h"

namespace tw::qwk {

class DoorLauncher final : public platform::ChildLauncher {
 public:
  platform::ChildResult run(const platform::ChildSpec& program) override;
};

// The milliseconds of the monotonic clock the launcher's deadlines are in.
[[nodiscard]] int64_t monotonic_now_ms();

// Runs a program with its output to /dev/null; its exit status, or -1 when it could not start.
[[nodiscard]] int run_quietly(const std::vector<std::string>& argv);

// A program's standard output, read as it runs; nullopt when it did not start, did not end
// well, or wrote more than `most` bytes (it is then stopped, and what it wrote is dropped).
[[nodiscard]] std::optional<std::string> captured_output(const std::vector<std::string>& argv,
                                                         size_t most);

}  // namespace tw::qwk
