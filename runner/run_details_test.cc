// How a run's details become the stopwatch record's time and marker, the progress text and the
// lines of the details file.
#include "runner/run_details.h"

#include <gtest/gtest.h>

#include <limits>

namespace runner {
namespace {

RunDetails Exited(int code) { return {RunStatus::kExit, 0, 0, 0, code, {}, ""}; }
RunDetails Signalled(RunStatus status, int signal) { return {status, 0, 0, 0, {}, signal, ""}; }
RunDetails Limited(RunStatus status) { return {status, 0, 0, 0, {}, {}, ""}; }

TEST(RunDetails, MarkerAndTextFollowTheEnding) {
  struct Case {
    RunDetails details;
    std::int32_t marker;
    const char* text;
  };
  const Case cases[] = {
      {{RunStatus::kOk, 0, 0, 0, 0, {}, ""}, 0, "ok"},
      {Exited(3), 3, "exit 3"},
      {Exited(127), 127, "exit 127"},
      // A program that exits with 139 by itself is no signal, though the record looks the same.
      {Exited(139), 139, "exit 139"},
      {Signalled(RunStatus::kSignal, 11), 139, "signal 11"},
      {Signalled(RunStatus::kSignal, 9), 137, "signal 9"},
      {Limited(RunStatus::kTimeLimit), -1, "time limit"},
      {Limited(RunStatus::kWallLimit), -1, "wall limit"},
      // The runner killed it; the record tells so, and the grader only sees a failed run.
      {Signalled(RunStatus::kMemoryLimit, 9), 137, "memory limit"},
      {Signalled(RunStatus::kOutputLimit, 25), 153, "output limit"},
      {Limited(RunStatus::kCannotStart), 127, "cannot start"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StopwatchMarker(c.details), c.marker) << c.text;
    EXPECT_EQ(OutcomeText(c.details), c.text);
  }
}

TEST(RunDetails, TimeIsCutDownToWholeTenths) {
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
    EXPECT_EQ(ElapsedTenths({RunStatus::kOk, c.microseconds, 0, 0, 0, {}, ""}), c.tenths)
        << c.microseconds;
  }
}

TEST(RunDetails, TheDetailsFileHasItsKeysInOrder) {
  const RunDetails signalled{RunStatus::kSignal,   1'234'567, 2'000, 512, {}, 11,
                             "Segmentation\nfault"};
  EXPECT_EQ(DetailsText(signalled),
            "status: signal\ncpu-ms: 1234\nwall-ms: 2000\nmemory-kib: 512\nsignal: 11\n"
            "message: Segmentation fault\n");
  const RunDetails exited{RunStatus::kOk, 0, 3, 100, 0, {}, ""};
  EXPECT_EQ(DetailsText(exited),
            "status: ok\ncpu-ms: 0\nwall-ms: 3\nmemory-kib: 100\nexit-code: 0\n");
}

}  // namespace
}  // namespace runner
