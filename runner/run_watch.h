// Watching one run until it ends or passes a limit: the CPU time and the memory of all its
// processes together, looked at every kLookInterval, the wall clock, and the program's standard
// error, of which the last kErrorTailBytes are kept. With a control group the kernel's own
// accounts are read (one file for the CPU time, and for the memory where its controller counts);
// without one, the process table. Memory counts a page shared by several processes once: the
// quick sum of resident sizes is replaced by the proportional one when it passes the limit; a
// process whose main thread ended is read through a living thread, and each shared anonymous
// object counts once, at the most seen of it while it is mapped.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "cgroup/box_group.h"
#include "process/process.h"
#include "runner/run_limits.h"

namespace runner {

/// A program overshoots its CPU limit by at most this much CPU time per running process; an
/// ending process wakes the runner at once.
inline constexpr std::chrono::milliseconds kLookInterval{20};
inline constexpr std::size_t kErrorTailBytes = 4096;
/// What the pipe of a program's standard error holds between two looks, so that a program that
/// writes much there is not held up for long.
inline constexpr std::size_t kErrorPipeBytes = std::size_t{1} << 20;

/// A pipe for a program's standard error that holds kErrorPipeBytes where the host allows it.
process::Pipe MakeErrorPipe();

/// Who is watched.
struct WatchedProcesses {
  pid_t ends_run = -1;         // the runner's child whose end ends the run
  pid_t root = -1;             // the root of the run's processes
  bool by_descent = false;     // members: root's descendants (true) or root's process group
  bool root_uses_time = true;  // false: only the children that root reaps use the run's time
  int error_handle = -1;       // the reading end of the program's standard error
  /// What is left of the root's group when ends_run ends is killed too (a box ends whole).
  bool kill_leftovers = false;
  std::size_t error_tail_bytes = kErrorTailBytes;  // how much of the standard error's end is kept
  std::size_t error_head_bytes = 0;                // and of its start
  /// A handle that becomes readable when the run is over though ends_run goes on (a box's
  /// report of its test), or -1: then only the end of ends_run ends the run.
  int over_handle = -1;
  /// The box's control group, or none: then its program leaf's accounts are the run's, and
  /// ending the run is ending everything in the group.
  cgroup::BoxGroup* group = nullptr;
  /// Finds a folder of the box's memory file system as the runner reaches it, asked at each look
  /// until it answers (empty while the file system cannot be reached yet: a test's room comes
  /// with the test), or none; with it, the most the file system may hold in use (its blocks, and
  /// a kibibyte for each name it holds) before the run is stopped at the output limit.
  std::function<std::string()> file_system{};
  std::int64_t file_system_bytes = 0;
};

enum class LimitPassed { kNone, kCpu, kWall, kMemory, kOutput };

struct Watched {
  LimitPassed limit = LimitPassed::kNone;
  std::optional<process::Ended> end;  // of ends_run, when it ended by itself
  /// ends_run was reaped here, by itself or after a kill: its pid may already be another
  /// process's, so nobody waits for it or signals it again.
  bool ends_run_reaped = false;
  bool over = false;  // over_handle became readable first
  /// A request to yield came while the run went on: it was killed, and has no verdict.
  bool abandoned = false;
  std::int64_t cpu_microseconds = 0;  // at the last look, with what the runner reaped
  std::int64_t peak_resident_kib = 0;
  /// The kernel's memory controller counted the memory and held the program to its limit: the
  /// peak is the group's, and only the kernel's own end of the program is the memory limit.
  bool memory_by_kernel = false;
  std::int64_t wall_milliseconds = 0;
  std::string error_tail;
  std::string error_head;        // the first error_head_bytes of it
  std::int64_t error_bytes = 0;  // all that was read of the standard error
};

/// Watches until ends_run ends, or kills the run at the first limit passed, or at a request to
/// yield (abandoned): the root and its group or namespace (or the control group), then ends_run.
/// Without a control group every child the runner reaps meanwhile counts its time. A run the kernel
/// ended at the memory controller's limit has passed the memory limit.
Watched WatchRun(const WatchedProcesses& processes, const RunLimits& limits);

/// Keeps the last `keep` bytes of what it is given.
void KeepTail(std::string& tail, std::string_view more, std::size_t keep = kErrorTailBytes);

}  // namespace runner
