// Runs jobs, each a short sequence of steps, with at most `slots` steps at once, each step in a
// slot of its own: no two steps running at once share one. A step that does not succeed ends its
// job. A job whose first step runs tests may have them shared out, its tests run in ranges, each
// range a step in a slot of its own, when slots would otherwise stay idle: a job that starts with
// more slots free than jobs waiting takes its share of them at once, and once no job waits, a
// range with tests ahead of it is asked to yield (at once, giving up its test at hand), its
// tests then taking idle slots one apiece. The ranges together stand for the first step. A job
// whose steps all succeeded has its end told after its slot took the next job, so that the work
// of its end does not hold the next one back. A stop request ends the running steps (asked first,
// then killed) and starts nothing more.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include "contest/process_host.h"

namespace contest {

/// One range of a shared first step: the tests first..last it runs, or, once it has ended, those
/// it finished (all of them, but for a range that yielded or failed).
struct RangeRun {
  int first = 1;
  int last = 0;
  StepCommand command;
};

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

  /// How many tests the job's first step runs where they may be shared out in ranges (0, or no
  /// callback: the step runs whole). Asked once, when the job's steps are made.
  std::function<int(std::size_t job)> shared_tests;
  /// The first step on the tests first..last alone.
  std::function<StepCommand(std::size_t job, int first, int last)> range_step;
  /// The last of the tests first..last that the range's step has finished so far; first - 1
  /// when none.
  std::function<int(std::size_t job, const RangeRun& range)> tests_done;
  /// Once no range of a job's first step runs: makes what one step over all the tests would have
  /// left of the ranges' own (`ranges`, every one that ran, in the order of their tests; a range
  /// that failed with its whole span), and gives the end of the first step as a whole when every
  /// range ended well. The first range that failed is the step's end otherwise.
  std::function<StepEnd(std::size_t job, const std::vector<RangeRun>& ranges)> ranges_ended;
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
