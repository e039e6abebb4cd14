// The contest file: a small TOML file naming the contestants' folder, the results folder, how
// many pairs run at once and, per task, its grader, tests and limits. Paths in it are relative
// to the file. Every fault is found before anything runs and names the line and the key.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "contest/language.h"
#include "run_record/run_record.h"

namespace contest {

/// A contest that cannot be run as it is: the contest file, its names or its folders. The text
/// is one line, starting with the file and line where that is known ("contest.toml:7: ...");
/// the status is the program's exit status for it, a mistake in the contest file unless told.
class ContestError : public std::runtime_error {
 public:
  explicit ContestError(const std::string& what, int status = exit_status::kDataError)
      : std::runtime_error(what), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

struct TaskSpec {
  std::string name;  // "KELPA": the task name for timing_runner and every file name
  std::string grader;
  std::filesystem::path tests;  // absolute
  int count = 0;                // tests, 0..15
  int limit = 0;                // tenths of a second
  int memory_mib = static_cast<int>(run_record::kDefaultMemoryMib);
  int processes = static_cast<int>(run_record::kDefaultProcesses);  // tasks at once
  std::string program;  // PROGRAM: the file in each contestant's folder, or PROGRAM.EXT, a source
  std::string lower_name;  // the task name in lower case: "kelpa"
};

struct Contest {
  std::string name;                   // shown over the standings; may be empty
  std::filesystem::path file;         // absolute
  std::filesystem::path contestants;  // absolute
  std::filesystem::path results;      // absolute
  std::optional<int> jobs;
  std::vector<TaskSpec> tasks;
  /// The default languages as the contest file changed them, then those it added.
  std::vector<Language> languages;
};

/// Reads and checks the contest file; throws ContestError.
Contest ReadContestFile(const std::filesystem::path& file);

}  // namespace contest
