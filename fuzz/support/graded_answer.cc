/*
 * Runs one checker on test 1 between opening and closing the two answers, and requires that no I/O
 * error is pending after each of these steps, so a failure names the step it came from. The
 * points, the unread text and the reason are gathered in between.
 */
#include "fuzz/support/graded_answer.h"

#include "fuzz/support/fuzz_check.h"
#include "testing/stop_capture.h"
#include "testing/unconsumed_text.h"
#include "textio/fatal_stop.h"
#include "textio/io_error.h"
#include "textio/text_file.h"

namespace fuzzing {

GradedAnswer GradeAnswer(frame::TaskChecker check, const std::string& test_prefix,
                         const std::string& answer_name, const std::string& jury_answer_name,
                         bool explain) {
  const textio::FatalStopObserver observer;
  frame::GradingRun run;
  frame::ReasonLog reasons;
  if (explain) run.reasons = &reasons;
  run.test_prefix = test_prefix;
  textio::OpenForReading(run.contestant_answer, answer_name);
  // Only the jury's answer takes the test prefix; the contestant's is opened by its bare name.
  textio::OpenForReading(run.jury_answer, run.test_prefix + jury_answer_name);
  RequireEqual(textio::TakeIoError(), 0, "opening the answers");
  if (const auto stop = kit_testing::StopOf([&] { check(run, 1); })) {
    Require(false, "a contestant's answer made a fatal stop: " + stop->report);
  }
  RequireEqual(textio::TakeIoError(), 0, "error left pending by the checker");
  // The unread rest has to be taken while the contestant's file is still open.
  GradedAnswer graded{run.scores.PointsOf(1), kit_testing::Unconsumed(run.contestant_answer),
                      reasons.Of(1)};
  textio::CloseFile(run.contestant_answer);
  textio::CloseFile(run.jury_answer);
  RequireEqual(textio::TakeIoError(), 0, "closing the answers");
  return graded;
}

}  // namespace fuzzing
