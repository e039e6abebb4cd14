// Running a program under the limits, without a box: how it ends, what time is counted and what
// is stopped. The program is runner_test_program, whose modes each play one kind of contestant.
#include "runner/program_run.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "process/process.h"
#include "runner/run_details.h"
#include "testing/scratch_directory.h"

namespace runner {
namespace {

constexpr std::int64_t kBurnMicroseconds = 300'000;  // what "burn 300" uses

RunLimits LimitsOf(std::int32_t limit_tenths) {
  RunLimits limits;
  limits.cpu_microseconds = limit_tenths * kMicrosecondsPerTenth;
  limits.wall_milliseconds = 3 * limit_tenths * 100 + 1000;
  limits.memory_bytes = std::int64_t{256} << 20;
  limits.output_bytes = std::int64_t{64} << 20;
  limits.processes = 64;
  return limits;
}

RunDetails RunTestProgram(std::vector<std::string> arguments, std::int32_t limit_tenths) {
  arguments.insert(arguments.begin(), RUNNER_TEST_PROGRAM);
  return RunUnconfined(arguments, LimitsOf(limit_tenths)).details;
}

// The process whose id the test program wrote to `pid_file` no longer exists (the runner, as the
// reaper of orphans, has reaped it too).
bool ProcessGone(const std::string& pid_file) {
  const std::string text = kit_testing::ReadBytes(pid_file);
  const int pid = std::atoi(text.c_str());
  if (pid <= 0) {
    ADD_FAILURE() << "no process id in " << pid_file << ": " << text;
    return false;
  }
  return !process::Exists(pid);
}

TEST(RunProgram, AProgramThatEndsKeepsItsExitStatus) {
  const kit_testing::ScratchDirectory scratch;
  for (const int status : {0, 3, 200}) {
    const RunDetails outcome = RunTestProgram({"exit", std::to_string(status)}, 50);
    EXPECT_EQ(outcome.status, status == 0 ? RunStatus::kOk : RunStatus::kExit) << status;
    EXPECT_EQ(outcome.exit_code, status);
  }
}

TEST(RunProgram, CountsTheTimeOfAProgramThatEndsInTime) {
  const kit_testing::ScratchDirectory scratch;
  const RunDetails outcome = RunTestProgram({"burn", "300"}, 50);
  EXPECT_EQ(outcome.status, RunStatus::kOk);
  EXPECT_GE(outcome.cpu_microseconds, kBurnMicroseconds);
  EXPECT_LT(outcome.cpu_microseconds, 50 * kMicrosecondsPerTenth);
}

TEST(RunProgram, StopsAProgramAtTheCpuLimit) {
  const kit_testing::ScratchDirectory scratch;
  const RunDetails outcome = RunTestProgram({"burn", "-1"}, 3);
  EXPECT_EQ(outcome.status, RunStatus::kTimeLimit);
  EXPECT_GT(outcome.cpu_microseconds, 3 * kMicrosecondsPerTenth);
}

TEST(RunProgram, StopsASleeperOnTheWallClock) {
  const kit_testing::ScratchDirectory scratch;
  const auto start = std::chrono::steady_clock::now();
  const RunDetails outcome = RunTestProgram({"sleep"}, 1);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(outcome.status, RunStatus::kWallLimit);
  EXPECT_LT(outcome.cpu_microseconds, kMicrosecondsPerTenth) << "it was stopped for sleeping";
  // Not before 3 x 0.1 s + 1 s; and well before the sleeper would ever end by itself.
  EXPECT_GE(waited, std::chrono::milliseconds(LimitsOf(1).wall_milliseconds));
  EXPECT_LT(waited, std::chrono::seconds(30));
}

TEST(RunProgram, ReportsTheSignalThatEndedTheProgram) {
  const kit_testing::ScratchDirectory scratch;
  for (const int signal_number : {SIGSEGV, SIGABRT, SIGKILL}) {
    const RunDetails outcome = RunTestProgram({"signal", std::to_string(signal_number)}, 50);
    EXPECT_EQ(outcome.status, RunStatus::kSignal) << signal_number;
    EXPECT_EQ(outcome.signal, signal_number);
  }
}

TEST(RunProgram, CountsAndStopsAChildThatKeepsRunning) {
  const kit_testing::ScratchDirectory scratch;
  // Only the child uses time; the program itself sleeps.
  const RunDetails outcome = RunTestProgram({"fork-spin", "child.pid"}, 3);
  EXPECT_EQ(outcome.status, RunStatus::kTimeLimit);
  EXPECT_GT(outcome.cpu_microseconds, 3 * kMicrosecondsPerTenth);
  EXPECT_TRUE(ProcessGone("child.pid"));
}

TEST(RunProgram, StopsWhatTheProgramLeavesBehind) {
  const kit_testing::ScratchDirectory scratch;
  const RunDetails outcome = RunTestProgram({"fork-leave", "child.pid"}, 50);
  EXPECT_EQ(outcome.status, RunStatus::kOk);
  EXPECT_TRUE(ProcessGone("child.pid"));
}

TEST(RunProgram, CountsTheTimeOfDescendantsThatEnded) {
  const kit_testing::ScratchDirectory scratch;
  // A child that the program reaps, and a grandchild that nobody in the group reaps.
  for (const char* mode : {"fork-burn", "orphan-burn"}) {
    const RunDetails outcome = RunTestProgram({mode, "300"}, 50);
    EXPECT_EQ(outcome.status, RunStatus::kOk) << mode;
    EXPECT_GE(outcome.cpu_microseconds, kBurnMicroseconds) << mode;
  }
}

TEST(RunProgram, AProgramThatCannotBeStartedEndsWith127) {
  const kit_testing::ScratchDirectory scratch;
  const RunDetails outcome = RunUnconfined({"./no_such_program"}, LimitsOf(50)).details;
  EXPECT_EQ(outcome.status, RunStatus::kCannotStart);
  EXPECT_EQ(StopwatchMarker(outcome), process::kCannotStart);
  EXPECT_EQ(RunUnconfined({}, LimitsOf(50)).details.status, RunStatus::kCannotStart)
      << "no program at all";
}

}  // namespace
}  // namespace runner
