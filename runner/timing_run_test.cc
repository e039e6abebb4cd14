// The names the contestant's program uses and the progress line of one test.
#include "runner/timing_run.h"

#include <gtest/gtest.h>

namespace runner {
namespace {

TEST(ContestantStem, IsTheTaskInLowerCase) {
  EXPECT_EQ(ContestantStem("KELPA"), "kelpa");
  EXPECT_EQ(ContestantStem("RUX"), "rux");
  EXPECT_EQ(ContestantStem("Task_2b"), "task_2b");
  EXPECT_EQ(ContestantStem(""), "");
}

TEST(ProgressLine, ShowsTheTestTheRecordedTimeAndTheOutcome) {
  struct Case {
    int test;
    RunOutcome outcome;
    const char* line;
  };
  const Case cases[] = {
      {1, {Ending::kExited, 0, 0}, "test  1:   0.0 s  ok"},
      {2, {Ending::kStopped, 0, 1'099'999}, "test  2:   1.0 s  time limit"},
      {9, {Ending::kExited, 1, 250'000}, "test  9:   0.2 s  exit 1"},
      {15, {Ending::kSignalled, 11, 0}, "test 15:   0.0 s  signal 11"},
      {3, {Ending::kExited, 0, 1'234'567'890}, "test  3: 1234.5 s  ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressLine(c.test, c.outcome), c.line);
}

}  // namespace
}  // namespace runner
