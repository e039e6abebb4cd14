#include "runner/run_classification.h"

#include <csignal>
#include <cstring>

namespace runner {
namespace {

constexpr std::int64_t kBytesPerMib = std::int64_t{1} << 20;
constexpr std::int64_t kBytesPerKib = 1024;

// Cuts down to tenths instead of rounding: 1250 ms becomes "1.2 s".
std::string Seconds(std::int64_t milliseconds) {
  return std::to_string(milliseconds / 1000) + "." + std::to_string(milliseconds % 1000 / 100) +
         " s";
}

std::string Mib(std::int64_t bytes) { return std::to_string(bytes / kBytesPerMib) + " MiB"; }

// What was measured: the kernel counts every page of the box's program leaf (its files in the
// box too); the runner's estimate counts what the processes hold.
std::string MemoryMessage(const Watched& watched, const RunLimits& limits) {
  return (watched.memory_by_kernel ? "the box's memory, counted by the kernel, passed the limit of "
                                   : "resident memory passed the limit of ") +
         Mib(limits.memory_bytes);
}

std::string OutputMessage(const RunLimits& limits) {
  return "output reached the limit of " + Mib(limits.output_bytes);
}

void SetEnding(RunDetails& details, const Ending& ending) {
  if (ending.signalled) {
    details.signal = ending.code;
  } else {
    details.exit_code = ending.code;
  }
}

}  // namespace

RunDetails Classify(const Watched& watched, const Ending& ending, std::int64_t cpu_microseconds,
                    std::int64_t peak_resident_kib, const RunLimits& limits) {
  RunDetails details;
  details.cpu_microseconds = cpu_microseconds;
  details.wall_milliseconds = watched.wall_milliseconds;
  details.memory_kib = peak_resident_kib;
  switch (watched.limit) {
    case LimitPassed::kCpu:
      details.status = RunStatus::kTimeLimit;
      details.message = "CPU time passed the limit of " + Seconds(limits.cpu_microseconds / 1000);
      return details;
    case LimitPassed::kWall:
      details.status = RunStatus::kWallLimit;
      details.message = "wall-clock time passed the limit of " + Seconds(limits.wall_milliseconds);
      return details;
    case LimitPassed::kMemory:
      details.status = RunStatus::kMemoryLimit;
      details.signal = SIGKILL;
      details.message = MemoryMessage(watched, limits);
      return details;
    case LimitPassed::kOutput:
      details.status = RunStatus::kOutputLimit;
      details.signal = SIGKILL;
      details.message = OutputMessage(limits);
      return details;
    case LimitPassed::kNone:
      break;
  }
  SetEnding(details, ending);
  // A process that reached the memory limit and then died at the address-space backstop (or
  // ended by itself) used more than it may, whatever it ended with. The kernel's controller
  // ends a program at its limit itself, and may let a charge through past it (see Limit in
  // cgroup/box_group.h): there the verdict is the kernel's.
  if (!watched.memory_by_kernel && limits.memory_bytes > 0 &&
      peak_resident_kib * kBytesPerKib > limits.memory_bytes) {
    details.status = RunStatus::kMemoryLimit;
    details.message = MemoryMessage(watched, limits);
    return details;
  }
  if (ending.output_full) {
    details.status = RunStatus::kOutputLimit;
    details.message = OutputMessage(limits);
    return details;
  }
  if (ending.signalled) {
    details.status = RunStatus::kSignal;
    details.message = strsignal(ending.code);
    return details;
  }
  details.status = ending.code == 0 ? RunStatus::kOk : RunStatus::kExit;
  return details;
}

bool AnswerCounts(const RunDetails& details) {
  switch (details.status) {
    case RunStatus::kOk:
    case RunStatus::kTimeLimit:  // the stopwatch record's marker alone costs it its points
    case RunStatus::kWallLimit:
      return true;
    case RunStatus::kMemoryLimit:
    case RunStatus::kOutputLimit:
    case RunStatus::kExit:
    case RunStatus::kSignal:
    case RunStatus::kCannotStart:
      return false;
  }
  return false;
}

RunDetails CannotStart(const std::string& program, int error) {
  RunDetails details;
  details.status = RunStatus::kCannotStart;
  details.message = "cannot start " + program + ": " + std::strerror(error);
  return details;
}

}  // namespace runner
