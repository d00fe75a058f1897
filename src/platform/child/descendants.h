#pragma once
// The processes a child program leaves behind. A door may start programs of its own that leave
// its session (setsid) and outlive it; with this process their subreaper, such orphans become
// our children instead of init's, and the sweep after each child ends them all: SIGTERM, a
// bounded wait, then SIGKILL, and every one that was ours is reaped.

#include <sys/types.h>

#include <cstdint>
#include <vector>

namespace tw::platform {

// Makes this process the reaper of its descendants' orphans. False when the kernel refuses.
bool become_child_subreaper();

// The processes whose parent is this process, now.
[[nodiscard]] std::vector<pid_t> direct_children();

// Every live process below this one in the process tree, leaving out the subtrees of the given
// children (those that were there before the child program started, which are not its).
[[nodiscard]] std::vector<pid_t> descendants(const std::vector<pid_t>& kept_children);

// How long the sweep waits for SIGTERM to work before it sends SIGKILL.
inline constexpr int64_t kDescendantTermWaitMs = 2000;

// Ends every descendant (except the kept children's subtrees): SIGTERM, up to term_wait_ms for
// them to go, then SIGKILL to the rest; reaps those that end up as our children. Returns how
// many processes it signalled. The waits block in poll() on the processes' descriptors.
int end_descendants(const std::vector<pid_t>& kept_children,
                    int64_t term_wait_ms = kDescendantTermWaitMs);

}  // namespace tw::platform
