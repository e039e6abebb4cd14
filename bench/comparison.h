// Timing programs side by side: every contender runs once to warm the files, then all of them
// run in turn, round after round, so that a change in the machine's load strikes each alike.
// Every run's result is checked; a contender that went wrong once gives no figure at all.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "testing/child_run.h"

namespace bench {

struct Contender {
  std::string label;
  std::vector<std::string> argv;
  std::string directory;
  /// Removed before every run, so that a check never sees the output of an earlier one.
  std::vector<std::string> outputs;
  /// Empty when the run did its work; else what went wrong. Gets the run and its console.
  std::function<std::string(const kit_testing::ChildRun& run, const std::string& console)> verdict;
};

struct Figures {
  std::string wrong;  // the first wrong result; the figures below mean nothing then
  double median_wall_seconds = 0;
  double median_cpu_seconds = 0;
  long peak_kib = 0;  // the highest of all runs
};

/// `rounds` counted runs of each contender after one warm-up run each.
std::vector<Figures> RunInterleaved(const std::vector<Contender>& contenders, int rounds);

/// Median of a non-empty list.
double Median(std::vector<double> values);

/// The verdict of a program that must exit with status 0 and write exactly `console`, with
/// `files` (name in the contender's directory, bytes) holding exactly the given bytes.
std::function<std::string(const kit_testing::ChildRun&, const std::string&)> ExpectExactly(
    std::string directory, std::string console,
    std::vector<std::pair<std::string, std::string>> files);

}  // namespace bench
