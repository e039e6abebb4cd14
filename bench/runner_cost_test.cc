// The runner comparison's contenders: the timing runner and the plain loop leave the same answers
// and records for the same program, and a run that lost a test is a wrong result.
#include "bench/runner_cost.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "testing/scratch_directory.h"

namespace {

constexpr int kTests = 11;  // past 9, so that the test digits run into letters

std::vector<bench::Contender> BothRunners(const std::string& directory) {
  return {bench::TimingRunner(KIT_BIN_DIR, directory + "/runner", "timing_runner --unconfined",
                              {"--unconfined"}, kTests),
          bench::PlainRunner(KIT_BIN_DIR, directory + "/plain", kTests)};
}

TEST(RunnerCost, TheRunnerAndThePlainLoopDoTheSameWork) {
  const kit_testing::ScratchDirectory scratch;
  for (const char* name : {"runner", "plain"}) {
    bench::WriteRunnerTests(scratch.path() + "/" + name, "10\r\n1\r\n5\r\n", kTests);
  }
  const std::vector<bench::Figures> figures = bench::RunInterleaved(BothRunners(scratch.path()), 2);
  EXPECT_EQ(figures[0].wrong, "");
  EXPECT_EQ(figures[1].wrong, "");
}

TEST(RunnerCost, ARunThatLacksATestsInputIsAWrongResult) {
  const kit_testing::ScratchDirectory scratch;
  for (const char* name : {"runner", "plain"}) {
    const std::string directory = scratch.path() + "/" + name;
    bench::WriteRunnerTests(directory, "10\r\n1\r\n5\r\n", kTests);
    std::remove((directory + "/tests/RUXb.BE").c_str());
  }
  const std::vector<bench::Figures> figures = bench::RunInterleaved(BothRunners(scratch.path()), 1);
  // The runner looks for every input first and stops with the run-time error of a missing file.
  EXPECT_EQ(figures[0].wrong.rfind("exit status 2, console \"Runtime error 002 at ", 0), 0U)
      << figures[0].wrong;
  EXPECT_EQ(figures[1].wrong, "exit status 1, console \"\"");
}

}  // namespace
