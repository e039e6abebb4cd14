// Starting a contestant's program as the leader of a process group of its own, so that the
// whole group can be timed and stopped at once. Its standard input reads /dev/null and its
// standard output and error are discarded, so nothing it writes reaches the runner's console.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace runner {

/// The exit status of a program that cannot be started, as a shell reports it.
inline constexpr int kCannotStart = 127;

/// Starts command[0], found as a shell finds it, with the arguments command[1..], in the current
/// directory. The child takes `child_signal_mask` as its signal mask before the program starts.
/// Returns the child's process id, which is also its group's id, or -1 when no process could be
/// made. A program that cannot be executed ends the child with kCannotStart.
pid_t StartInOwnGroup(const std::vector<std::string>& command, const sigset_t& child_signal_mask);

}  // namespace runner
