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

// A wall limit far beyond the CPU limits below: on a loaded machine a program that burns its CPU
// limit must reach it before the wall clock ends its run.
constexpr std::int64_t kAmpleWallMilliseconds = 30'000;

RunDetails RunTestProgram(std::vector<std::string> arguments, std::int32_t limit_tenths,
                          std::int64_t wall_milliseconds = 0) {
  arguments.insert(arguments.begin(), RUNNER_TEST_PROGRAM);
  RunLimits limits = LimitsOf(limit_tenths);
  if (wall_milliseconds != 0) limits.wall_milliseconds = wall_milliseconds;
  return RunUnconfined(arguments, limits).details;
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

// The time counted for a program and whatever it starts, and how its run ends: in time, at the
// CPU limit, and with children that it reaps, that nobody reaps, that keep running or that it
// leaves behind. A child left running is stopped (and reaped) with the run.
TEST(RunProgram, CountsTheTimeOfTheProgramAndItsDescendantsAndStopsThem) {
  constexpr std::int64_t kLimit = 3 * kMicrosecondsPerTenth;  // of the rows limited to 3 tenths
  struct Row {
    std::vector<std::string> mode;
    std::int32_t limit_tenths;
    RunStatus status;
    std::int64_t least_cpu;  // microseconds, at least
    std::int64_t most_cpu;   // below this; 0: no bound
    bool leaves_child;       // the program writes its child's id to child.pid
  };
  // A process's time counts once, whether it was reaped or seen living: well below twice the
  // burn, which a count of both would come near.
  constexpr std::int64_t kCountedOnce = kBurnMicroseconds * 3 / 2;
  const Row rows[] = {
      {{"burn", "300"}, 50, RunStatus::kOk, kBurnMicroseconds, kCountedOnce, false},
      {{"fork-burn", "300"}, 50, RunStatus::kOk, kBurnMicroseconds, kCountedOnce, false},
      {{"orphan-burn", "300"}, 50, RunStatus::kOk, kBurnMicroseconds, kCountedOnce, false},
      {{"burn", "-1"}, 3, RunStatus::kTimeLimit, kLimit + 1, 0, false},
      // Only the child uses time; the program itself sleeps.
      {{"fork-spin", "child.pid"}, 3, RunStatus::kTimeLimit, kLimit + 1, 0, true},
      {{"fork-leave", "child.pid"}, 50, RunStatus::kOk, 0, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode[0] + " " + row.mode[1]);
    const kit_testing::ScratchDirectory scratch;
    const RunDetails outcome = RunTestProgram(row.mode, row.limit_tenths, kAmpleWallMilliseconds);
    EXPECT_EQ(outcome.status, row.status);
    EXPECT_GE(outcome.cpu_microseconds, row.least_cpu);
    if (row.most_cpu != 0) {
      EXPECT_LT(outcome.cpu_microseconds, row.most_cpu);
    }
    if (row.leaves_child) {
      EXPECT_TRUE(ProcessGone("child.pid"));
    }
  }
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
