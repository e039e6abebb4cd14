// Runners on ranges of a run's tests, each in a box of its own, leave what one runner over every
// test leaves: the answers and stopwatch records byte for byte, each run record's outcome; a
// runner on a range leaves the files of the tests outside it as they were; and a runner asked to
// yield ends at once, as a run of the tests up to its last whole one would.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "process/process.h"
#include "testing/child_run.h"
#include "testing/file_bytes.h"
#include "testing/progress_lines.h"
#include "testing/scratch_directory.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

constexpr int kNoBox = 69;
constexpr int kTests = 4;

std::string TestFile(int test, const char* extension) {
  return "KELPA" + std::to_string(test) + extension;
}

std::string Outcome(const fs::path& record) {
  const std::string text = kit_testing::ReadBytes(record);
  return text.substr(0, text.find('\n'));
}

class TestRange : public ::testing::Test {
 protected:
  void SetUp() override {
    kit_testing::OpenToEveryone(".");
    fs::create_directories("tests");
    // Each test's input decides what the program does: answers, or writes no answer.
    const char* inputs[kTests] = {"answer kelpa.ki one", "answer other.txt two",
                                  "answer kelpa.ki three", "answer kelpa.ki four"};
    for (int test = 1; test <= kTests; ++test) {
      kit_testing::WriteBytes("tests/" + TestFile(test, ".BE"), inputs[test - 1]);
    }
    for (const char* folder : {"whole", "split"}) fs::create_directories(folder);
  }

  // timing_runner in `folder` with `options` before the five arguments; its exit status.
  int Run(const std::string& folder, const std::vector<std::string>& options) {
    std::vector<std::string> argv = {TIMING_RUNNER};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"KELPA", "../tests", std::to_string(kTests), "10", RUNNER_TEST_PROGRAM,
                             "by-input"});
    const kit_testing::ChildRun run =
        kit_testing::RunChild(argv, (fs::current_path() / folder).string(),
                              (fs::current_path() / folder / "progress.out").string());
    return run.exited ? run.status : 128 + run.signal;
  }

  const kit_testing::ScratchDirectory scratch_;
};

TEST_F(TestRange, RunnersOnRangesLeaveWhatOneRunnerOverEveryTestLeaves) {
  const int whole = Run("whole", {});
  if (whole == kNoBox) GTEST_SKIP() << "no box can be made on this machine";
  ASSERT_EQ(whole, 0);
  ASSERT_EQ(Run("split", {"--tests=1-2"}), 0);
  ASSERT_EQ(Run("split", {"--tests=3-4"}), 0);
  for (int test = 1; test <= kTests; ++test) {
    for (const char* extension : {".KI", ".STP", ".ERR"}) {
      const std::string name = TestFile(test, extension);
      EXPECT_EQ(fs::exists(fs::path("split") / name), fs::exists(fs::path("whole") / name)) << name;
      if (!fs::exists(fs::path("whole") / name)) continue;
      EXPECT_EQ(kit_testing::ReadBytes(fs::path("split") / name),
                kit_testing::ReadBytes(fs::path("whole") / name))
          << name;
    }
    const std::string record = TestFile(test, ".RUN");
    EXPECT_EQ(Outcome(fs::path("split") / record), Outcome(fs::path("whole") / record)) << record;
  }
}

TEST_F(TestRange, TheTestsOutsideTheRangeAreLeftAsTheyWere) {
  // A stale answer and records of an earlier run: only the range's own are made anew.
  for (int test = 1; test <= kTests; ++test) {
    for (const char* extension : {".KI", ".STP", ".RUN", ".ERR"}) {
      kit_testing::WriteBytes(fs::path("split") / TestFile(test, extension), "earlier\n");
    }
  }
  const int status = Run("split", {"--tests=2-3"});
  if (status == kNoBox) GTEST_SKIP() << "no box can be made on this machine";
  ASSERT_EQ(status, 0);
  for (const int test : {1, 4}) {
    for (const char* extension : {".KI", ".STP", ".RUN", ".ERR"}) {
      EXPECT_EQ(kit_testing::ReadBytes(fs::path("split") / TestFile(test, extension)), "earlier\n")
          << TestFile(test, extension);
    }
  }
  for (const int test : {2, 3}) {
    EXPECT_NE(kit_testing::ReadBytes(fs::path("split") / TestFile(test, ".STP")), "earlier\n");
  }
  EXPECT_EQ(kit_testing::OutcomesOf(kit_testing::ReadBytes("split/progress.out")),
            "test  2: ok\r\ntest  3: ok\r\n");
  EXPECT_FALSE(fs::exists("split/KELPA2.KI")) << "test 2 wrote no answer: the stale one goes";
  EXPECT_EQ(kit_testing::ReadBytes("split/KELPA3.KI"), "three");
}

// A runner whose tests each spin to a CPU limit of 3 s: asked to yield, it ends at once.
process::Started StartSpinningRunner(bool yield_held) {
  process::StartRequest request;
  request.command = {TIMING_RUNNER,       "KELPA", "../tests", std::to_string(kTests), "30",
                     RUNNER_TEST_PROGRAM, "burn",  "-1"};
  request.directory = (fs::current_path() / "split").string();
  request.output = process::OpenOutputFile("split/progress.out");
  request.yield_held = yield_held;
  const process::Started started = process::Start(request);
  process::CloseHandle(request.output);
  return started;
}

TEST_F(TestRange, ARunnerAskedToYieldEndsAtOnceAfterItsLastWholeTest) {
  const process::Started started = StartSpinningRunner(false);
  ASSERT_GT(started.pid, 0);
  // The first progress line says the runner holds requests to yield.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (kit_testing::ReadBytes("split/progress.out").empty() &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto asked = std::chrono::steady_clock::now();
  process::AskToYield(started.pid);
  const std::optional<process::Ended> ended = process::WaitToEnd(started.pid);
  ASSERT_TRUE(ended);
  if (!ended->signalled && ended->code == kNoBox) GTEST_SKIP() << "no box can be made here";
  EXPECT_FALSE(ended->signalled);
  EXPECT_EQ(ended->code, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(1500))
      << "the test at hand, 3 s of CPU, was waited for";
  // Test 1 was whole; test 2, given up, left nothing: it runs again elsewhere.
  EXPECT_EQ(kit_testing::ReadBytes("split/progress.out"), "test  1:   3.0 s  time limit\r\n");
  for (int test = 1; test <= kTests; ++test) {
    EXPECT_EQ(fs::exists(fs::path("split") / TestFile(test, ".STP")), test == 1) << test;
    EXPECT_EQ(fs::exists(fs::path("split") / TestFile(test, ".RUN")), test == 1) << test;
  }
}

TEST_F(TestRange, ARequestToYieldHeldFromTheStartIsTakenNotDiedOf) {
  const process::Started started = StartSpinningRunner(true);
  ASSERT_GT(started.pid, 0);
  // At once, before the runner can hold requests itself.
  process::AskToYield(started.pid);
  const std::optional<process::Ended> ended = process::WaitToEnd(started.pid);
  ASSERT_TRUE(ended);
  EXPECT_FALSE(ended->signalled) << "signal " << ended->code;
  EXPECT_EQ(ended->code, 0);
  EXPECT_EQ(kit_testing::ReadBytes("split/progress.out"), "");
  EXPECT_FALSE(fs::exists("split/KELPA1.STP"));
}

}  // namespace
}  // namespace runner
