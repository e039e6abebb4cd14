// Why a contestant's answers lost points: each answer in the current directory graded by the
// grader's own check, exactly as the grader grades it, with a sink for the check's reasons.
// Nothing is written but the reasons; the answers, the jury's files and the grader's files stay
// as they are.
#pragma once

#include <ostream>

#include "test_checker/set_check.h"

namespace test_checker {

/// Writes "N: reason" (LF) for each test 1..test_count that loses a point the check can explain,
/// in test order: "no answer file" when the contestant left none. A stop of the check on the
/// jury's files gives "N: the check stops with run-time error NNN". Returns kClean.
int ExplainAnswers(const CheckOptions& options, std::ostream& out);

}  // namespace test_checker
