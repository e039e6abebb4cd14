// How a run's ending becomes the stopwatch record's time and marker and the progress text.
#include <gtest/gtest.h>

#include <limits>

#include "runner/run_outcome.h"

namespace runner {
namespace {

TEST(RunOutcome, MarkerAndTextFollowTheEnding) {
  struct Case {
    RunOutcome outcome;
    std::int32_t marker;
    const char* text;
  };
  const Case cases[] = {
      {{Ending::kExited, 0, 0}, 0, "ok"},
      {{Ending::kExited, 3, 0}, 3, "exit 3"},
      {{Ending::kExited, 127, 0}, 127, "exit 127"},
      // A program that exits with 139 by itself is no signal, though the record looks the same.
      {{Ending::kExited, 139, 0}, 139, "exit 139"},
      {{Ending::kSignalled, 11, 0}, 139, "signal 11"},
      {{Ending::kSignalled, 9, 0}, 137, "signal 9"},
      {{Ending::kStopped, 0, 0}, -1, "time limit"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StopwatchMarker(c.outcome), c.marker) << c.text;
    EXPECT_EQ(OutcomeText(c.outcome), c.text);
  }
}

TEST(RunOutcome, TimeIsCutDownToWholeTenths) {
  struct Case {
    std::int64_t microseconds;
    std::int32_t tenths;
  };
  const Case cases[] = {
      {0, 0},
      {99'999, 0},
      {100'000, 1},
      {2'999'999, 29},
      {-5, 0},
      {std::int64_t{std::numeric_limits<std::int32_t>::max()} * 100'000 + 100'000,
       std::numeric_limits<std::int32_t>::max()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ElapsedTenths({Ending::kExited, 0, c.microseconds}), c.tenths) << c.microseconds;
  }
}

}  // namespace
}  // namespace runner
