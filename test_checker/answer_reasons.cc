/*
 * Grades a contestant's answers one test at a time with the route or cut check and turns the
 * reason the check logs into a line of text. One explainer serves the whole run: its console sink
 * and, for KELPA, its graph store are reused from test to test, while each test gets its own
 * grading run and reason log. A stop inside the check is caught and becomes that test's reason, so
 * the tests after it are still explained.
 */
#include "test_checker/answer_reasons.h"

#include <memory>
#include <optional>
#include <string>

#include "cut/cut_checker.h"
#include "frame/answer_reason.h"
#include "frame/grading_run.h"
#include "route/graph_store.h"
#include "route/route_checker.h"
#include "test_checker/observed_stop.h"
#include "test_checker/text_scan.h"
#include "test_files/test_files.h"
#include "textio/io_error.h"
#include "textio/text_file.h"

namespace test_checker {
namespace {

class AnswerExplainer {
 public:
  explicit AnswerExplainer(const CheckOptions& options)
      : options_(options), prefix_(test_files::TestDirectoryPrefix(options.test_directory)) {
    // The checks write the graders' console marks; nobody reads them here.
    textio::OpenForWriting(console_, "/dev/null");
    // Takes the result of this open, so that Explain does not mistake it for the result of opening
    // the first answer.
    static_cast<void>(textio::TakeIoError());
    if (options.task == Task::kKelpa) {
      // Made for KELPA alone; Explain picks the route check by whether this pointer is set.
      graph_ = std::make_unique<route::GraphStore>();
      route::AllocateAdjacencyRows(*graph_, route::ZeroedRow);
    }
  }

  // The reason test `test` loses a point; nothing when it loses none the check can tell.
  std::optional<std::string> Explain(int test) {
    const std::string_view task = options_.task == Task::kKelpa ? "KELPA" : "RUX";
    const std::string answer_name = test_files::TestFileName("", task, test, ".KI");
    frame::GradingRun run;
    frame::ReasonLog reasons;
    run.reasons = &reasons;
    run.test_prefix = prefix_;
    // The grader takes an answer that does not open, whatever the cause, as no answer.
    textio::OpenForReading(run.contestant_answer, answer_name);
    if (textio::TakeIoError() != textio::kNoError) return "no answer file";
    const auto number = static_cast<std::uint8_t>(test);
    // The jury's file is opened inside the guarded call, so a missing one is reported as a stop of
    // the check and not as a missing answer.
    const auto stop = StopOf([&] {
      textio::OpenForReading(run.jury_answer, run.test_prefix + answer_name);
      textio::CheckIo();
      if (graph_) {
        route::CheckRouteAnswerOn(run, number, *graph_, console_);
      } else {
        cut::CheckCutAnswerOn(run, number, console_);
      }
    });
    if (stop) return "the check stops with " + ErrorText(*stop);
    const auto& reason = reasons.Of(number);
    if (!reason) return std::nullopt;
    // The answer is read again as a whole, because the description needs its text to name a place
    // in it; if that read fails, an empty text stands in.
    return frame::DescribeReason(*reason, ReadWholeFile(answer_name).value_or("")).WithPlace();
  }

 private:
  // Held by reference: the options must outlive the explainer.
  const CheckOptions& options_;
  std::string prefix_;
  textio::TextFile console_;
  std::unique_ptr<route::GraphStore> graph_;
};

}  // namespace

int ExplainAnswers(const CheckOptions& options, std::ostream& out) {
  AnswerExplainer explainer(options);
  for (int test = 1; test <= options.test_count; ++test) {
    if (const auto reason = explainer.Explain(test)) out << test << ": " << *reason << "\n";
  }
  return kClean;
}

}  // namespace test_checker
