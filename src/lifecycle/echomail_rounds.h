#pragma once
// The board's echomail rounds. The board is the only writer of its message base, and between
// calls nobody else writes it: the wait screen tosses what binkd received and scans out what
// callers posted when it starts (after every call) and whenever a packet arrives in the inbound,
// which it watches in its one wait.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/directory_watch.h"

namespace tw::board {
struct Board;
}

namespace tw::lifecycle {

// A tossed text through the filter every uploaded text passes: what may not reach a reader's
// terminal dropped, and a line with a key redefinition given up for a notice, as in an upload.
[[nodiscard]] std::vector<std::string> filter_tossed_text(const std::vector<std::string>& lines);

// Sets the sub records' network numbers from the settings (at every start-up).
void apply_network_numbers(board::Board& board);

class EchomailRounds {
 public:
  // Watches the inbound (when the board is in a network) and runs a first round.
  explicit EchomailRounds(board::Board& board);
  ~EchomailRounds();
  EchomailRounds(const EchomailRounds&) = delete;
  EchomailRounds& operator=(const EchomailRounds&) = delete;

  // Runs a round when a packet arrived, or when the last one found binkd busy with a node and
  // its retry time came.
  void run_when_due();
  // How long the wait may last before a retry is due: -1 when none is.
  [[nodiscard]] int wait_limit_ms() const;

 private:
  void run();

  board::Board& board_;
  std::unique_ptr<platform::DirectoryWatch> watch_;
  int64_t retry_at_ms_ = -1;
};

}  // namespace tw::lifecycle
