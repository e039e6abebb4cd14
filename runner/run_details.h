// What one test's run came to: how it ended and what it used. From it come the stopwatch
// record's time and marker (the CPU time in whole tenths of a second, cut down; -1 for a run
// stopped at the time or wall limit, otherwise the exit status, or 128 + the signal number for a
// run that a signal ended), the progress line's outcome and the lines of the run's details file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace runner {

inline constexpr std::int64_t kMicrosecondsPerTenth = 100'000;

enum class RunStatus {
  kOk,
  kTimeLimit,
  kWallLimit,
  kMemoryLimit,
  kOutputLimit,
  kExit,
  kSignal,
  kCannotStart,
};

struct RunDetails {
  RunStatus status = RunStatus::kOk;
  std::int64_t cpu_microseconds = 0;
  std::int64_t wall_milliseconds = 0;
  std::int64_t memory_kib = 0;   // the most resident memory seen
  std::optional<int> exit_code;  // when the program exited
  std::optional<int> signal;     // when a signal ended it
  std::string message;           // one line, for a limit or a failure
};

/// The CPU time in tenths of a second, cut down; a time beyond 32 bits is the largest value.
std::int32_t ElapsedTenths(const RunDetails& details);
std::int32_t StopwatchMarker(const RunDetails& details);
/// "ok", "time limit", "wall limit", "memory limit", "output limit", "exit N", "signal N" or
/// "cannot start".
std::string OutcomeText(const RunDetails& details);
/// The details file: `key: value` lines, LF line ends, in a fixed order.
std::string DetailsText(const RunDetails& details);

}  // namespace runner
