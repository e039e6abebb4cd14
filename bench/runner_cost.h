// The timing runner's cost per test: `timing_runner` and a plain loop of fork, exec and wait
// (`bench_plain_runner`, with the same file copies) run the same program, one that reads its
// input and writes a one-line answer, on the same tests. Every run's answers, stopwatch records
// and progress lines are checked, so a runner that skipped its work gives no figure.
#pragma once

#include <string>
#include <vector>

#include "bench/comparison.h"

namespace bench {

/// As many tests as a task may have: the cost per test is the difference divided by it.
inline constexpr int kRunnerTests = 15;

/// Writes `input` as the jury's input of the first `count` tests, into `directory`/tests.
void WriteRunnerTests(const std::string& directory, const std::string& input, int count);

/// `timing_runner` from `bin_dir`, with `options` before the task, on the first `count` tests.
Contender TimingRunner(const std::string& bin_dir, const std::string& directory,
                       const std::string& label, const std::vector<std::string>& options,
                       int count);

/// `timing_runner` from `bin_dir`, confined, started by setpriv as the unprivileged user `user`
/// without a delegated control group: its boxes have no group, so beside the confined runner
/// run as root it shows what the group costs. `directory` must be the user's to write.
Contender TimingRunnerWithoutGroup(const std::string& bin_dir, const std::string& directory,
                                   unsigned user, int count);

/// `bench_plain_runner` from `bin_dir` on the first `count` tests.
Contender PlainRunner(const std::string& bin_dir, const std::string& directory, int count);

/// A program that every test stops at a limit, run by `timing_runner` from `bin_dir` on the
/// first `count` tests: `kind` names the realistic contest's program (contestant_spin, ...),
/// `options` and `limit_tenths` the limits, `outcome` the progress line's words for every test.
Contender StoppedRunner(const std::string& bin_dir, const std::string& directory,
                        const std::string& label, const std::string& kind,
                        const std::vector<std::string>& options, const std::string& limit_tenths,
                        const std::string& outcome, int count);

/// The mean of the wall-clock times that the run records of the first `count` tests in
/// `directory` hold: when the runner found each run over, or a limit passed.
double RecordedWallSeconds(const std::string& directory, int count);

/// False when `timing_runner` says that this machine cannot make a box (exit status 69).
bool RunnerCanMakeBox(const std::string& bin_dir, const std::string& directory);

}  // namespace bench
