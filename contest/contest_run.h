// A whole contest in one call: reads the contest file, runs every pair of the chosen
// contestants that has no result yet (timing_runner, then the task's grader, in the pair's
// folder), then writes the standings from every result there is.
#pragma once

#include <cstdio>

#include "contest/options.h"
#include "contest/process_host.h"

namespace contest {

/// Exit statuses besides 0 (every pair graded) and kUsageStatus; a contest that cannot run
/// ends with its ContestError's status.
inline constexpr int kPairsFailedStatus = exit_status::kFindings;  // the summary names them
inline constexpr int kStoppedStatus = exit_status::kStopped;       // a new run goes on from there
/// A machine on which timing_runner cannot make a box: no pair can run.
inline constexpr int kNoBoxStatus = exit_status::kUnavailable;

/// Runs the contest; the standings table goes to `out`, progress and errors to `err`, which is
/// redrawn as one live line when `live`.
int RunContest(const Options& options, ProcessHost& host, std::FILE* out, std::FILE* err,
               bool live);

}  // namespace contest
