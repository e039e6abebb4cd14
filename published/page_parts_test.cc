// What the pages share: a test's outcome is its run's status in the run record's words, and every
// outcome the legend lists has a colour.
#include "published/page_parts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace published {
namespace {

using run_record::RunStatus;

// Compares classes and not words, because a test's crash carries its number ("crash: exit 3")
// while the legend says just "crash".
bool InLegend(const std::string& css_class) {
  const std::vector<Outcome>& every = EveryOutcome();
  return std::any_of(every.begin(), every.end(),
                     [&](const Outcome& outcome) { return outcome.css_class == css_class; });
}

TEST(PagePartsTest, EveryRunStatusHasAnOutcomeInTheLegendWithAColour) {
  for (const RunStatus status : run_record::kEveryStatus) {
    run_record::RunRecord run;
    run.status = status;
    // Only an exit has an exit code and only a signal has a signal number; the other statuses
    // leave both empty.
    run.exit_code = status == RunStatus::kExit ? std::optional<int>(3) : std::nullopt;
    run.signal = status == RunStatus::kSignal ? std::optional<int>(11) : std::nullopt;
    contest::TestResult test;
    // The status travels as it does in real results: written as a word here, read back from that
    // word inside OutcomeOf.
    test.run = run_record::RunWord(run);
    // Without an answer the ok status would stop at "no-answer" and never reach the points.
    test.answered = true;
    const Outcome outcome = OutcomeOf(test, 2);
    SCOPED_TRACE(test.run);
    EXPECT_TRUE(InLegend(outcome.css_class)) << outcome.css_class;
  }
  for (const Outcome& outcome : EveryOutcome()) {
    // The line break before the dot and the brace after the name make the whole selector match, so
    // each class needs a rule that starts its own line and names nothing else.
    EXPECT_NE(kOutcomeStyle.find("\n." + outcome.css_class + " {"), std::string_view::npos)
        << outcome.css_class << " has no colour";
  }
}

TEST(PagePartsTest, ARunsOutcomeSpeaksTheRunRecordsWords) {
  // The rows also pin the order of the checks in OutcomeOf: "exit-3" with both points is still a
  // crash, "wall-limit" without an answer is still a wall limit, and one point of at most one is
  // full marks.
  const struct {
    const char* run;
    bool answered;
    int first, second, most;
    const char* css_class;
    const char* words;
  } cases[] = {
      {"ok", true, 1, 1, 2, "both", "both points"},
      {"ok", true, 1, 0, 1, "both", "full marks: no witness exists"},
      {"ok", true, 0, 1, 2, "one", "witness point only"},
      {"ok", true, 0, 0, 2, "none", "no point"},
      {"ok", false, 0, 0, 2, "no-answer", "no answer"},
      {"time-limit", true, 0, 0, 2, "time-limit", "time limit"},
      {"wall-limit", false, 0, 0, 2, "wall-limit", "wall limit"},
      {"exit-3", true, 1, 1, 2, "crash", "crash: exit 3"},
      {"signal-11", false, 0, 0, 2, "crash", "crash: signal 11"},
      {"cannot-start", false, 0, 0, 2, "cannot-start", "cannot start"},
  };
  for (const auto& c : cases) {
    contest::TestResult test;
    test.run = c.run;
    test.answered = c.answered;
    test.first = c.first;
    test.second = c.second;
    const Outcome outcome = OutcomeOf(test, c.most);
    EXPECT_EQ(outcome.css_class, c.css_class) << c.run;
    EXPECT_EQ(outcome.words, c.words) << c.run;
  }
}

}  // namespace
}  // namespace published
