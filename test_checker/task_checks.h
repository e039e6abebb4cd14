// The task's part of checking one test: how KELPA and RUX each scan and read the input, solve
// it, write the reference answer, scan the jury's answer, tell a wrong expected value and grade
// the jury's witness. The checker takes these steps in one order for both tasks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "frame/grading_run.h"
#include "test_checker/findings.h"
#include "test_checker/layouts.h"
#include "test_checker/set_check.h"
#include "test_checker/text_scan.h"
#include "textio/error_codes.h"
#include "textio/text_file.h"

namespace test_checker {

/// One test of the set: its files by the kit's names and what is found in each.
struct CheckedTest {
  int number = 0;
  std::string input_name;
  std::string answer_name;
  FileFindings input;
  FileFindings answer;

  CheckedTest(const std::string& prefix, std::string_view task, int test);
};

/// The steps of one task on one test; a new one for every test, as it keeps what it read.
class TaskCheck {
 public:
  virtual ~TaskCheck() = default;

  /// The grader whose reading the checks stand for ("route_grader").
  virtual std::string_view Grader() const = 0;
  /// The reference solution that writes the expected answers.
  virtual std::string_view Solver() const = 0;
  /// Where the grader's reading of the input stops, as the scan of its bytes finds it.
  virtual std::optional<ReaderStop> ScanInput(TextScan& scan) = 0;
  /// The grader's own reading of the input: the code of its stop, nothing when it read it.
  virtual std::optional<textio::IoCode> ReadInput(const CheckedTest& test) = 0;
  /// The reference solution on the input that was read: true when it found an answer.
  virtual bool Solve(const CheckedTest& test) = 0;
  /// Writes the solution's answer as the jury's answer file.
  virtual void WriteAnswer(const CheckedTest& test) = 0;
  /// The jury's answer as the grader reads it; `input_read` when ReadInput read the input.
  virtual AnswerLayout ScanAnswer(TextScan& scan, bool input_read) = 0;
  /// Why the expected value cannot be right, or cannot be checked; nothing when it agrees.
  virtual std::optional<std::string> Disagreement(std::int32_t expected, bool input_read) = 0;
  /// The grader's own check of an answer on the input that was read.
  virtual void Grade(frame::GradingRun& run, const CheckedTest& test,
                     textio::TextFile& console) = 0;
};

std::unique_ptr<TaskCheck> MakeTaskCheck(Task task, const std::string& test_prefix);

}  // namespace test_checker
