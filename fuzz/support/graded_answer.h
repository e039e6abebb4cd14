// A contestant's answer checked the way the grading run checks it, for the fuzz targets of the
// checkers: on the current (in-memory) host, with any fatal stop caught, since an answer must
// never cause one, and the points and the unread rest kept for comparison.
#pragma once

#include <cstdint>
#include <string>

#include "frame/grading_run.h"
#include "frame/score_table.h"

namespace fuzzing {

struct GradedAnswer {
  frame::TestPoints points;
  std::string unread;  // what the checker left unconsumed of the contestant's answer
};

/// Opens `answer_name` and `test_prefix` + `jury_answer_name`, runs `check` on test 1 and closes
/// both. Fails the run when the checker stops fatally or leaves an I/O error pending.
GradedAnswer GradeAnswer(frame::TaskChecker check, const std::string& test_prefix,
                         const std::string& answer_name, const std::string& jury_answer_name);

}  // namespace fuzzing
