// Running a program under the limit: how it ends, what time is counted and what is stopped. The
// program is runner_test_program, whose modes each play one kind of contestant.
#include "runner/program_run.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "runner/child_process.h"
#include "textio/scratch_directory.h"

namespace runner {
namespace {

constexpr std::int64_t kBurnMicroseconds = 300'000;  // what "burn 300" uses

RunOutcome RunTestProgram(std::vector<std::string> arguments, std::int32_t limit_tenths) {
  arguments.insert(arguments.begin(), RUNNER_TEST_PROGRAM);
  return RunProgram(arguments, limit_tenths);
}

// The process whose id the test program wrote to `pid_file` no longer exists (the runner, as the
// reaper of orphans, has reaped it too).
bool ProcessGone(const std::string& pid_file) {
  const std::string text = textio::ReadBytes(pid_file);
  const int pid = std::atoi(text.c_str());
  if (pid <= 0) {
    ADD_FAILURE() << "no process id in " << pid_file << ": " << text;
    return false;
  }
  return kill(pid, 0) != 0 && errno == ESRCH;
}

TEST(RunProgram, LimitsFollowTheTimeLimitInTenths) {
  EXPECT_EQ(CpuLimitMicroseconds(3), 300'000);
  EXPECT_EQ(WallLimitMilliseconds(3), 3 * 300 + 1000);
  EXPECT_EQ(WallLimitMilliseconds(0), 1000);
  EXPECT_EQ(WallLimitMilliseconds(INT32_MAX), std::int64_t{INT32_MAX} * 300 + 1000);
}

TEST(RunProgram, AProgramThatEndsKeepsItsExitStatus) {
  const textio::ScratchDirectory scratch;
  for (const int status : {0, 3, 200}) {
    const RunOutcome outcome = RunTestProgram({"exit", std::to_string(status)}, 50);
    EXPECT_EQ(outcome.ending, Ending::kExited) << status;
    EXPECT_EQ(outcome.code, status);
  }
}

TEST(RunProgram, CountsTheTimeOfAProgramThatEndsInTime) {
  const textio::ScratchDirectory scratch;
  const RunOutcome outcome = RunTestProgram({"burn", "300"}, 50);
  EXPECT_EQ(outcome.ending, Ending::kExited);
  EXPECT_EQ(outcome.code, 0);
  EXPECT_GE(outcome.cpu_microseconds, kBurnMicroseconds);
  EXPECT_LT(outcome.cpu_microseconds, CpuLimitMicroseconds(50));
}

TEST(RunProgram, StopsAProgramAtTheCpuLimit) {
  const textio::ScratchDirectory scratch;
  const RunOutcome outcome = RunTestProgram({"burn", "-1"}, 3);
  EXPECT_EQ(outcome.ending, Ending::kStopped);
  EXPECT_GT(outcome.cpu_microseconds, CpuLimitMicroseconds(3));
}

TEST(RunProgram, StopsASleeperOnTheWallClock) {
  const textio::ScratchDirectory scratch;
  const auto start = std::chrono::steady_clock::now();
  const RunOutcome outcome = RunTestProgram({"sleep"}, 1);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(outcome.ending, Ending::kStopped);
  EXPECT_LT(outcome.cpu_microseconds, CpuLimitMicroseconds(1)) << "it was stopped for sleeping";
  // Not before 3 x 0.1 s + 1 s; and well before the sleeper would ever end by itself.
  EXPECT_GE(waited, std::chrono::milliseconds(WallLimitMilliseconds(1)));
  EXPECT_LT(waited, std::chrono::seconds(30));
}

TEST(RunProgram, ReportsTheSignalThatEndedTheProgram) {
  const textio::ScratchDirectory scratch;
  for (const int signal_number : {SIGSEGV, SIGABRT, SIGKILL}) {
    const RunOutcome outcome = RunTestProgram({"signal", std::to_string(signal_number)}, 50);
    EXPECT_EQ(outcome.ending, Ending::kSignalled) << signal_number;
    EXPECT_EQ(outcome.code, signal_number);
  }
}

TEST(RunProgram, CountsAndStopsAChildThatKeepsRunning) {
  const textio::ScratchDirectory scratch;
  // Only the child uses time; the program itself sleeps.
  const RunOutcome outcome = RunTestProgram({"fork-spin", "child.pid"}, 3);
  EXPECT_EQ(outcome.ending, Ending::kStopped);
  EXPECT_GT(outcome.cpu_microseconds, CpuLimitMicroseconds(3));
  EXPECT_TRUE(ProcessGone("child.pid"));
}

TEST(RunProgram, StopsWhatTheProgramLeavesBehind) {
  const textio::ScratchDirectory scratch;
  const RunOutcome outcome = RunTestProgram({"fork-leave", "child.pid"}, 50);
  EXPECT_EQ(outcome.ending, Ending::kExited);
  EXPECT_EQ(outcome.code, 0);
  EXPECT_TRUE(ProcessGone("child.pid"));
}

TEST(RunProgram, CountsTheTimeOfDescendantsThatEnded) {
  const textio::ScratchDirectory scratch;
  // A child that the program reaps, and a grandchild that nobody in the group reaps.
  for (const char* mode : {"fork-burn", "orphan-burn"}) {
    const RunOutcome outcome = RunTestProgram({mode, "300"}, 50);
    EXPECT_EQ(outcome.ending, Ending::kExited) << mode;
    EXPECT_GE(outcome.cpu_microseconds, kBurnMicroseconds) << mode;
  }
}

TEST(RunProgram, AProgramThatCannotBeStartedEndsWith127) {
  const textio::ScratchDirectory scratch;
  const RunOutcome outcome = RunProgram({"./no_such_program"}, 50);
  EXPECT_EQ(outcome.ending, Ending::kExited);
  EXPECT_EQ(outcome.code, kCannotStart);
  EXPECT_EQ(RunProgram({}, 50).code, kCannotStart) << "no program at all";
}

}  // namespace
}  // namespace runner
