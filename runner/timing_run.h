// The timing runner's whole run: for each test, the jury's input is handed to the contestant's
// program, the program is run in a box of its own under the test's limits, its answer is taken
// back under the grader's name, and the stopwatch record, the run's details and the tail of its
// standard error are written, with one line of progress.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "box_number/box_claim.h"
#include "runner/run_details.h"
#include "runner/runner_options.h"

namespace runner {

/// "test  1:    0.3 s  ok": the test number, the recorded time in seconds and the outcome.
std::string ProgressLine(int test, const RunDetails& details);

/// Runs every test and returns the exit status of a complete run (0), or kNoBox when a box
/// cannot be made. A count outside 0..15 or a negative limit is a fatal stop with code 201; so
/// is every failure on the runner's files.
int RunTiming(const RunnerOptions& options);

/// The box number, claimed for the whole run or compile: the one asked for, else the lowest free
/// one. Told on standard error when it cannot be had, with the exit status in `status`.
std::optional<box_number::BoxClaim> ClaimItsBox(std::optional<int> box, int& status);

}  // namespace runner
