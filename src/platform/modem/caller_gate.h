#pragma once
// The checks a telnet caller meets on arrival, before the modem rings: the limiter that turns
// away addresses connecting too often, and the gate that waits for a human keystroke (ESC
// twice, or RETURN). Neither does any I/O; time comes in as monotonic milliseconds.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

namespace tw::platform {

// Passes when the caller types ESC twice in a row or RETURN; anything else is ignored. RETURN is
// CR, or LF from a client that sends that for it (ssh -T, a raw TCP client), so CR LF passes
// once.
class EscGate {
 public:
  // Returns true once the gate has been passed (and stays passed).
  bool feed(uint8_t byte);
  [[nodiscard]] bool passed() const { return passed_; }

 private:
  bool saw_esc_ = false;
  bool passed_ = false;
};

// Remembers recent arrivals per address. An address that arrives `calls` times within
// `window_ms` is refused that time and for `block_ms` after it; while refused, its arrivals are
// not counted. Memory is bounded: the table forgets quiet addresses first and never holds more
// than kMaxAddresses.
class ConnectionLimiter {
 public:
  struct Rule {
    int calls = 4;
    int64_t window_ms = 180'000;
    int64_t block_ms = 600'000;
  };
  static constexpr size_t kMaxAddresses = 4096;

  explicit ConnectionLimiter(Rule rule) : rule_(rule) {}
  // Records an arrival; false when the address is to be turned away.
  [[nodiscard]] bool admit(const std::string& address, int64_t now_ms);
  [[nodiscard]] size_t addresses() const { return table_.size(); }

 private:
  struct Entry {
    std::deque<int64_t> arrivals;  // within the window, oldest first
    int64_t blocked_until = -1;
    int64_t last_seen = 0;
  };
  void forget_quiet(int64_t now_ms);
  Rule rule_;
  std::map<std::string, Entry> table_;
};

}  // namespace tw::platform
