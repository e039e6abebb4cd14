// The realistic contest: contestants that answer at once beside the ones that decide how long a
// contest takes to judge (programs that spin, sleep, take memory, crash, or answer some tests and
// spin on others), all handed in ready to run. Made in a folder, judged by contest_runner, and
// measured against the floor that its tests' own durations set.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

/// What a contestant hands in for one task.
enum class Kind { kCorrect, kSpin, kSleep, kMemory, kCrash, kPartial };

struct RealisticShape {
  int contestants = 40;
  int tests = 10;    // of the example contest's ten
  int limit = 5;     // tenths of a second
  int memory = 256;  // MiB: the memory taker takes 512
};

/// The kind of contestant `n`'s program for task `task` (0 KELPA, 1 RUX): every fourth pair is
/// one that does not answer well, the kinds taking turns.
Kind KindOf(int n, int task);

/// Makes the contest in `folder` (contest.toml, the tests copied from the example contest in
/// `examples`, one folder per contestant with its programs copied from `bin`, where the kinds'
/// programs and the correct ones are built); returns the contest file.
std::filesystem::path MakeRealisticContest(const std::filesystem::path& bin,
                                           const std::filesystem::path& examples,
                                           const std::filesystem::path& folder,
                                           const RealisticShape& shape);

/// The standings.csv that judging the contest must give: which kinds earn what.
std::string RealisticStandingsCsv(const RealisticShape& shape);

/// Every test's wall-clock duration in seconds, from the run records the judging left in
/// `results`.
std::vector<double> TestDurations(const std::filesystem::path& results,
                                  const RealisticShape& shape);

struct Judging {
  bool ran = false;  // contest_runner was started and exited by itself
  int status = -1;
  double wall_seconds = 0;
  double driver_cpu_seconds = 0;  // contest_runner's own process, none of its steps
};

/// Runs `contest_runner CONTEST --jobs JOBS` in the contest's folder, its output to files there.
Judging Judge(const std::filesystem::path& contest_runner, const std::filesystem::path& contest,
              int jobs);

/// The least time `slots` slots could judge tests of these durations in: their sum spread over
/// the slots (a sleeping test holds a slot though no core), or the longest test, whichever is
/// more.
double JudgingFloor(const std::vector<double>& durations, int slots);

}  // namespace bench
