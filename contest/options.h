// contest_runner's command line. A mistake in it is exit status 64 with one line on standard
// error; --help and --version print to standard output and end with 0.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/exit_status.h"
#include "contest/job_plan.h"

namespace contest {

inline constexpr int kUsageStatus = exit_status::kUsage;

struct Options {
  std::string contest_file;
  std::optional<int> jobs;
  std::vector<std::string> only;   // contestants
  std::vector<std::string> rerun;  // NAME or NAME/TASK
  /// --regrade: grade these pairs again from their kept runs (NAME or NAME/TASK); every pair
  /// when it is given without any.
  bool regrade = false;
  std::vector<std::string> regrade_pairs;
  Shard shard;
  bool standings_only = false;
  bool check_tests = true;  // --no-check-tests turns the test checker's look before the run off
};

/// The options, or the exit status when the program has nothing more to do.
std::variant<Options, int> ParseOptions(int argc, char** argv);

}  // namespace contest
