// A pair's runner shared out in ranges of its tests, each range a timing_runner of its own in a
// box of its own, all in the pair's folder: the command of a range, how far a range has got (its
// progress lines), and, once all are through, their logs made into the one runner's `runner.log`
// and `runner.err`, so that the folder holds what one runner over every test leaves.
#pragma once

#include <vector>

#include "contest/job_pool.h"
#include "contest/process_host.h"

namespace contest {

/// The command of the tests first..last of `whole`, the runner over all `count` tests: `whole`
/// itself for them all, else the same with --tests and logs of the range's own.
StepCommand RangeCommand(const StepCommand& whole, int first, int last, int count);

/// The last test the range's runner has said it finished, from its progress lines
/// ("test  3:   0.1 s  ok"); first - 1 when none.
int TestsDone(const RangeRun& range);

/// Makes the ranges' standard output one `whole.output`, in the order of their tests, and their
/// standard error one `whole.error` (a warning every runner gives, kept once), and removes the
/// ranges' own logs. Succeeds unless a log cannot be written.
StepEnd JoinRangeLogs(const std::vector<RangeRun>& ranges, const StepCommand& whole);

}  // namespace contest
