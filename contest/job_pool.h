// Runs jobs, each a short sequence of steps, with at most `slots` jobs at once. A job holds its
// slot from its first step to its last: no two jobs running at once share one. A step that does not
// succeed ends its job. A job whose steps all succeeded has its end told after its slot took the
// next job, so that the work of its end does not hold the next one back. A stop request ends the
// running steps (asked first, then killed) and starts nothing more.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include "contest/process_host.h"

namespace contest {

struct PoolCallbacks {
  /// The steps of a job, made when it starts in the given box.
  std::function<std::vector<StepCommand>(std::size_t job, int box)> steps;
  /// A job's end: every step that ran, the last one the one that failed if any did. Returns false
  /// when no further job may start (the machine cannot run any); in time to keep the next job
  /// from its slot only for a job with a step that did not succeed.
  std::function<bool(std::size_t job, const std::vector<StepEnd>& ends)> finished;
  /// Whether a job whose steps so far succeeded goes on with step `next` (1 or later); false
  /// ends the job there as finished. Without it every step runs.
  std::function<bool(std::size_t job, std::size_t next)> goes_on;
  /// Called at least once a second while jobs run, for the live progress line.
  std::function<void()> tick;
};

enum class PoolEnd { kAllFinished, kRefused, kStopped };

struct PoolOptions {
  int slots = 1;
  std::chrono::milliseconds tick_interval{1000};
  /// How long the steps may take to end after being asked before they are killed.
  std::chrono::milliseconds grace{500};
};

/// Runs jobs 0 .. job_count - 1 in order of their numbers.
PoolEnd RunJobs(ProcessHost& host, std::size_t job_count, const PoolOptions& options,
                const PoolCallbacks& callbacks);

}  // namespace contest
