// A contestant's answer checked the way the grading run checks it, for the fuzz targets of the
// checkers: on the current (in-memory) host, with any fatal stop caught, since an answer must
// never cause one, and the points and the unread rest kept for comparison.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "frame/answer_reason.h"
#include "frame/grading_run.h"
#include "frame/score_table.h"
#include "fuzz/support/fuzz_check.h"

namespace fuzzing {

struct GradedAnswer {
  frame::TestPoints points;
  std::string unread;  // what the checker left unconsumed of the contestant's answer
  std::optional<frame::Reason> reason;  // when explained: why the test lost a point
};

/// Opens `answer_name` and `test_prefix` + `jury_answer_name`, runs `check` on test 1 and closes
/// both. Fails the run when the checker stops fatally or leaves an I/O error pending. With
/// `explain`, the check tells its reasons to a sink, as the kit's own programs run it.
GradedAnswer GradeAnswer(frame::TaskChecker check, const std::string& test_prefix,
                         const std::string& answer_name, const std::string& jury_answer_name,
                         bool explain = false);

/// The check's second product, held against its first: with its reasons told, the check gives
/// the same points, console text and unread rest as without; it tells a reason exactly when the
/// test earns fewer than `most` points, and the reason's place can be found in `answer`.
/// `console` is what the plain check wrote; `take_console` hands over what the explained one did.
template <typename TakeConsole>
void RequireSameWithReasons(frame::TaskChecker check, const std::string& test_prefix,
                            const std::string& answer_name, const std::string& jury_answer_name,
                            const GradedAnswer& plain, const std::string& console,
                            TakeConsole take_console, const std::string& answer, int most);

template <typename TakeConsole>
void RequireSameWithReasons(frame::TaskChecker check, const std::string& test_prefix,
                            const std::string& answer_name, const std::string& jury_answer_name,
                            const GradedAnswer& plain, const std::string& console,
                            TakeConsole take_console, const std::string& answer, int most) {
  const GradedAnswer explained =
      GradeAnswer(check, test_prefix, answer_name, jury_answer_name, true);
  RequireEqual(take_console(), console, "console text with reasons told");
  RequireEqual(explained.points.first, plain.points.first, "first point with reasons told");
  RequireEqual(explained.points.second, plain.points.second, "second point with reasons told");
  RequireEqual(explained.unread, plain.unread, "answer left unread with reasons told");
  const bool lost = explained.points.first + explained.points.second < most;
  Require(explained.reason.has_value() == lost, "a reason exactly for a lost point");
  if (explained.reason) {
    Require(!frame::DescribeReason(*explained.reason, answer).text.empty(), "a reason in words");
  }
}

}  // namespace fuzzing
