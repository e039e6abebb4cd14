// A test stopped at a limit ends at its limit: the CPU, wall-clock and memory limits each end a
// run of several tests in about the tests' limits together, box after box, with or without a
// memory controller. And once the runner has reaped a process it never waits for it or signals
// it again, since its pid may already be another process's: the runner's own system calls,
// traced, show no kill and no pidfd_open of a pid after the wait that reaped it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/child_run.h"
#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

constexpr int kNoBox = 69;
constexpr int kTests = 4;
// What each stopped test may take beyond its limit: a fresh box (a few milliseconds), its share
// of the runner's start, and a machine busy with other tests, where a program that spins to its
// CPU limit takes several times that limit of wall clock. A stop that waits for a process
// already reaped costs 5 s per test.
constexpr double kMarginPerTestSeconds = 1.5;

struct LimitCase {
  const char* name;
  std::vector<std::string> words;  // options, then the five arguments and the program's own
  double limit_seconds;            // the limit each test is stopped at
  const char* verdict;             // the progress line's last words for each test
};

std::vector<LimitCase> Cases() {
  const std::string tests = std::to_string(kTests);
  return {
      {"a program that spins, stopped at 0.2 s of CPU",
       {"KELPA", "tests", tests, "2", RUNNER_TEST_PROGRAM, "burn", "-1"},
       0.2,
       "time limit"},
      {"a program that sleeps, stopped at 0.3 s of wall clock",
       {"--wall=3", "KELPA", "tests", tests, "50", RUNNER_TEST_PROGRAM, "sleep"},
       0.3,
       "wall limit"},
      {"a program that takes 64 MiB under a limit of 16",
       {"--memory=16", "KELPA", "tests", tests, "50", RUNNER_TEST_PROGRAM, "touch-and-hold", "64"},
       0.0,
       "memory limit"},
  };
}

class LimitStop : public ::testing::Test {
 protected:
  void SetUp() override {
    // The box's user reads the tests through every folder on its way.
    kit_testing::OpenToEveryone(".");
    fs::create_directories("tests");
    for (int test = 1; test <= kTests; ++test) {
      kit_testing::WriteBytes("tests/KELPA" + std::to_string(test) + ".BE", "5 2\r\n");
    }
  }

  kit_testing::ChildRun Run(const std::vector<std::string>& argv) {
    return kit_testing::RunChild(argv, directory_.path(), Absolute("progress.out"),
                                 {.wall_seconds = 120}, Absolute("errors.out"));
  }

  std::string Absolute(const std::string& name) { return directory_.path() + "/" + name; }

  const kit_testing::ScratchDirectory directory_;
};

std::string Progress(const char* verdict) {
  std::string progress;
  for (int test = 1; test <= kTests; ++test) {
    progress += "test  " + std::to_string(test) + ":";
    progress += std::string(verdict) == "time limit" ? "   0.2 s  " : "   0.0 s  ";
    progress += std::string(verdict) + "\r\n";
  }
  return progress;
}

TEST_F(LimitStop, ARunOfStoppedTestsEndsWithinItsLimits) {
  for (const LimitCase& c : Cases()) {
    std::vector<std::string> argv = {TIMING_RUNNER};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    const kit_testing::ChildRun run = Run(argv);
    if (run.exited && run.status == kNoBox) GTEST_SKIP() << "no box can be made on this machine";
    EXPECT_TRUE(run.exited && run.status == 0)
        << c.name << ": " << kit_testing::ReadBytes("errors.out");
    EXPECT_EQ(kit_testing::ReadBytes("progress.out"), Progress(c.verdict)) << c.name;
    EXPECT_LT(run.wall_seconds, kTests * (c.limit_seconds + kMarginPerTestSeconds)) << c.name;
  }
}

// The pids that the traced process reaped, and every kill or pidfd_open of one of them after.
std::vector<std::string> SignalsToReapedPids(const std::string& trace) {
  static const std::regex reaped(R"(^wait4\(.*\) = (\d+))");
  static const std::regex touched(R"(^(kill|pidfd_open)\(-?(\d+),)");
  std::set<std::string> gone;
  std::vector<std::string> faults;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, touched) && gone.count(match[2].str()) > 0) {
      faults.push_back(line);
    }
    if (std::regex_search(line, match, reaped)) gone.insert(match[1].str());
  }
  return faults;
}

TEST_F(LimitStop, NoReapedPidIsSignalledOrWaitedFor) {
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  for (const LimitCase& c : Cases()) {
    // The runner alone is traced: what its box's processes do is theirs. A sanitizer's leak
    // check cannot run under a tracer, and would end a sanitized runner with its own failure.
    std::vector<std::string> argv = {"/usr/bin/env",
                                     "ASAN_OPTIONS=detect_leaks=0",
                                     "/usr/bin/strace",
                                     "-o",
                                     Absolute("runner.trace"),
                                     "-e",
                                     "trace=kill,wait4,pidfd_open",
                                     TIMING_RUNNER};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    const kit_testing::ChildRun run = Run(argv);
    if (run.exited && run.status == kNoBox) GTEST_SKIP() << "no box can be made on this machine";
    ASSERT_TRUE(run.exited && run.status == 0)
        << c.name << ": " << kit_testing::ReadBytes("errors.out");
    const std::string trace = kit_testing::ReadBytes("runner.trace");
    ASSERT_NE(trace.find("wait4("), std::string::npos) << c.name << ": the trace shows no reap";
    const std::vector<std::string> faults = SignalsToReapedPids(trace);
    EXPECT_TRUE(faults.empty()) << c.name << ": " << faults.front() << "\n" << trace;
  }
}

}  // namespace
}  // namespace runner
