// Checking a jury's test set of KELPA or RUX before the contest: every test input and expected
// answer read as the graders and the solvers read them, the expected values held against the
// reference solutions' optimum, and the jury's witnesses graded by the graders' own checks.
#pragma once

#include <ostream>
#include <string>

namespace test_checker {

enum class Task { kKelpa, kRux };

struct CheckOptions {
  Task task = Task::kKelpa;
  std::string test_directory;
  int test_count = 0;  // 0..15
  /// Writes every missing expected answer from the reference solution before it is checked.
  bool write_answers = false;
  bool warnings_are_errors = false;
  /// Explains the contestant's answers in the current directory instead of checking the set.
  bool explain = false;
};

inline constexpr int kClean = 0;
inline constexpr int kErrorsFound = 1;

/// Checks tests 1..test_count and writes one line per finding, in test order, and the summary
/// line "N tests checked: E errors, W warnings" to `out`. Returns kClean or kErrorsFound.
int CheckTestSet(const CheckOptions& options, std::ostream& out);

}  // namespace test_checker
