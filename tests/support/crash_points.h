#pragma once
// Kills a writer at every point of its writes, the way a kill -9 or a power cut would stop it.
//
//   for (int n = 1;; ++n) {
//     ... lay down the files ...
//     const bool killed = run_killed_at_change(n, [&] { write_them(); });
//     ... read the files back with the board's own readers and check them ...
//     if (!killed) break;  // the writer finished: every point has been tried
//   }
//
// The body runs in a forked child that this process traces; the child is killed (SIGKILL) as it
// is about to make its n-th change to a file: a write, a rename, a delete, a truncation or the
// creation of a file. Writes to standard input, output and error do not count.

#include <functional>

namespace tw::testing {

// True when the child was killed at its n-th change (n from 1); false when it made fewer changes
// and finished. The child leaves by _exit, so nothing of the test's own (temporary directories,
// the leak checker) runs in it. Throws std::runtime_error when the child cannot be traced or the
// body failed (an exception, another signal).
[[nodiscard]] bool run_killed_at_change(int n, const std::function<void()>& body);

}  // namespace tw::testing
