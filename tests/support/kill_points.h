#pragma once
// Crash tests: a writer runs in a forked child and is killed with SIGKILL just before one of its
// system calls that change a file (a write, a truncation, an unlink or rename, an open that
// creates or truncates). The child is traced with ptrace, so the kill lands exactly between two
// such calls, and every point can be tried in turn:
//
//   const int changes = count_file_changes(writer);
//   for (int n = 1; n <= changes; ++n) {
//     lay_down_the_files();
//     ASSERT_TRUE(kill_before_change(writer, n));
//     check_the_files_with_the_boards_readers();
//   }
//
// The writer runs in the child only: what it changes in memory is lost with the child, what it
// wrote to files stays.

#include <functional>

namespace tw::testing {

// Whether this machine lets a test trace its child (false: skip the crash test).
[[nodiscard]] bool kill_points_available();

// The file-changing calls a whole run of the writer makes; -1 when the child failed (the writer
// threw or the child did not end normally).
[[nodiscard]] int count_file_changes(const std::function<void()>& writer);

// Runs the writer and kills it just before its n-th file-changing call (1-based). True when it
// was killed there; false when it ended first or failed.
[[nodiscard]] bool kill_before_change(const std::function<void()>& writer, int n);

}  // namespace tw::testing
