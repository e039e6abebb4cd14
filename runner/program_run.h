// Running a contestant's program under a time limit. The CPU time (user and system) of the
// program and of every process of its group is measured, living members included; the whole
// group is stopped when that time passes the limit or when the wall clock passes three times the
// limit and one second, so a program that sleeps or blocks is stopped too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace runner {

inline constexpr std::int64_t kMicrosecondsPerTenth = 100'000;

enum class Ending {
  kExited,     // the program ended by itself; code is its exit status
  kSignalled,  // a signal that the runner did not send ended it; code is the signal number
  kStopped,    // the runner stopped it at the limit
};

struct RunOutcome {
  Ending ending = Ending::kExited;
  int code = 0;
  std::int64_t cpu_microseconds = 0;
};

/// CPU time above this stops the run: the limit, given in tenths of a second.
std::int64_t CpuLimitMicroseconds(std::int32_t limit_tenths);
/// Wall-clock time after which the run is stopped: 3 x the limit + 1 s.
std::int64_t WallLimitMilliseconds(std::int32_t limit_tenths);

/// Runs `command` (see StartInOwnGroup) under the limit and waits for it. When the program
/// itself ends, processes it left behind in its group are stopped and their time so far is
/// counted. A program that cannot be started ends as exit status 127. The runner becomes the
/// reaper of orphaned descendants, so that their time is counted when they end.
RunOutcome RunProgram(const std::vector<std::string>& command, std::int32_t limit_tenths);

}  // namespace runner
