// Running a contestant's program once under the limits of one test: the limits and what a run
// leaves, and the run as a plain child in the current directory, where no box can be made. The
// confined run is in box_run.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "process/process.h"
#include "runner/run_details.h"
#include "runner/run_limits.h"
#include "runner/run_watch.h"

namespace runner {

/// Open files a program may have at once.
inline constexpr std::int64_t kOpenFiles = 64;

/// The address-space cap of each process: only a backstop for the host, well above the memory
/// limit, since memory is judged by what a program holds, not by what it reserves (a language
/// runtime's heap, the stack of each of its `tasks` threads, sized like the main one).
std::int64_t AddressSpaceBytes(std::int64_t memory_bytes, std::int64_t tasks);

/// What the kernel holds each process of a program to: the address-space backstop, a stack as
/// large as the memory limit (a deep recursion fails only where the memory would), the output
/// limit for each file, `tasks` processes and threads of its user, kOpenFiles, no core files and
/// no message queues.
process::Limits ProcessLimits(const RunLimits& limits, std::int64_t tasks);

struct ProgramRun {
  RunDetails details;
  std::string error_tail;  // the last bytes of the program's standard error
  std::string error_head;  // its first bytes, where the run asked for them
  std::int64_t error_bytes = 0;  // all of it that was read
  /// A memory file holding the answer at its start, when the run left one that counts (a
  /// confined run only; an unconfined run leaves its answer file in the current directory).
  process::OwnedHandle answer;
  /// Why the box itself failed, for the runner's own standard error; empty when it worked.
  std::string box_failure;
  /// Given up at a request to yield while the program ran: the test has no verdict and leaves no
  /// file.
  bool abandoned = false;
};

/// Runs the program in the current directory, in a process group of its own, with the limits but
/// no box: a process that leaves the group is neither timed nor stopped.
ProgramRun RunUnconfined(const std::vector<std::string>& command, const RunLimits& limits);

}  // namespace runner
