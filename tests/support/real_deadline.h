#pragma once
// A limit on real time for a test that waits on something the virtual clock does not move: a
// socket's other end, a child program, the libssh handshake. The limit is generous (a loaded
// machine and a sanitizer build are slow); a test that passes stops waiting as soon as what it
// waits for holds, so it never waits the limit out.

#include <chrono>

namespace tw::testing {

inline constexpr std::chrono::milliseconds kRealWaitLimit{20'000};

class RealDeadline {
 public:
  explicit RealDeadline(std::chrono::milliseconds limit = kRealWaitLimit)
      : end_(std::chrono::steady_clock::now() + limit) {}
  [[nodiscard]] bool passed() const { return std::chrono::steady_clock::now() >= end_; }

 private:
  std::chrono::steady_clock::time_point end_;
};

}  // namespace tw::testing
