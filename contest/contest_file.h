// The contest file: a small TOML file naming the contestants' folder, the results folder, how
// many pairs run at once and, per task, its grader, tests and limits. Paths in it are relative
// to the file. Every fault is found before anything runs and names the line and the key.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace contest {

/// A contest that cannot be run as it is: the contest file, its names or its folders. The text
/// is one line, starting with the file and line where that is known ("contest.toml:7: ...").
class ContestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TaskSpec {
  std::string name;  // "KELPA": the task name for timing_runner and every file name
  std::string grader;
  std::filesystem::path tests;  // absolute
  int count = 0;                // tests, 0..15
  int limit = 0;                // tenths of a second
  int memory_mib = 256;
  int processes = 1;  // tasks of the program at once, itself included
  std::string program;  // the file in each contestant's folder, or that name + ".py"
};

struct Contest {
  std::filesystem::path file;         // absolute
  std::filesystem::path contestants;  // absolute
  std::filesystem::path results;      // absolute
  std::optional<int> jobs;
  std::vector<TaskSpec> tasks;
};

/// Reads and checks the contest file; throws ContestError.
Contest ReadContestFile(const std::filesystem::path& file);

}  // namespace contest
