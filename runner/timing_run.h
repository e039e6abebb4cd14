// The timing runner's whole run: for each test, the jury's input is copied to the name the
// contestant's program reads, the program is run under the time limit, its answer is moved to the
// grader's name, the stopwatch record is written and one line of progress is printed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runner/program_run.h"

namespace runner {

/// The task name in lower case: the stem of the names the contestant's program uses.
std::string ContestantStem(std::string_view task);

/// "test  1:    0.3 s  ok": the test number, the recorded time in seconds and the outcome.
std::string ProgressLine(int test, const RunOutcome& outcome);

/// Runs from the program's arguments TASK TESTDIR COUNT LIMIT PROGRAM [ARG...], of which there are
/// `argument_count`, and returns the exit status of a complete run (0). A count outside 0..15
/// or a negative limit is a fatal stop with code 201; so is every failure on the runner's files.
int RunTiming(int argument_count);

}  // namespace runner
