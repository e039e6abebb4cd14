// The names the contestant's program uses, the progress line of one test, and whole timing runs
// whose stopwatch records are read back.
#include "runner/timing_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "testing/scratch_directory.h"

namespace runner {
namespace {

TEST(ProgressLine, ShowsTheTestTheRecordedTimeAndTheOutcome) {
  struct Case {
    int test;
    RunDetails details;
    const char* line;
  };
  const Case cases[] = {
      {1, {RunStatus::kOk, 0, 0, 0, 0, {}, "", {}}, "test  1:   0.0 s  ok"},
      {2, {RunStatus::kTimeLimit, 1'099'999, 0, 0, {}, {}, "", {}}, "test  2:   1.0 s  time limit"},
      {9, {RunStatus::kExit, 250'000, 0, 0, 1, {}, "", {}}, "test  9:   0.2 s  exit 1"},
      {15, {RunStatus::kSignal, 0, 0, 0, {}, 11, "", {}}, "test 15:   0.0 s  signal 11"},
      {3, {RunStatus::kOk, 1'234'567'890, 0, 0, 0, {}, "", {}}, "test  3: 1234.5 s  ok"},
      {4, {RunStatus::kMemoryLimit, 0, 0, 0, {}, 9, "", {}}, "test  4:   0.0 s  memory limit"},
      {5, {RunStatus::kCannotStart, 0, 0, 0, {}, {}, "", {}}, "test  5:   0.0 s  cannot start"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressLine(c.test, c.details), c.line);
}

// Runs the whole timing run on `count` KELPA tests in the current directory with the test program
// in `mode`, and returns the stopwatch records' bytes by test.
std::vector<std::string> TimeTestProgram(int count, const char* limit,
                                         std::vector<const char*> mode) {
  std::filesystem::create_directory("tests");
  const std::string count_text = std::to_string(count);
  // A wall limit of 30 s: on a loaded machine a program must reach its CPU limit first.
  std::vector<std::string> words = {
      "--unconfined", "--wall=300", "KELPA", "tests", count_text, limit, RUNNER_TEST_PROGRAM};
  words.insert(words.end(), mode.begin(), mode.end());
  for (int test = 1; test <= count; ++test) {
    kit_testing::WriteBytes("tests/KELPA" + std::to_string(test) + ".BE", "5 2\r\n");
  }
  RunnerOptions options;
  std::string mistake;
  EXPECT_EQ(ReadCommandLine(words, options, mistake), CommandLine::kRun) << mistake;
  EXPECT_EQ(RunTiming(options), 0);
  std::vector<std::string> records;
  for (int test = 1; test <= count; ++test) {
    records.push_back(kit_testing::ReadBytes("KELPA" + std::to_string(test) + ".STP"));
  }
  return records;
}

// The 32-bit value at `offset`, least significant byte first.
std::int32_t RecordValue(const std::string& record, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) {
    value = value << 8 | static_cast<std::uint8_t>(record.at(offset + i));
  }
  return static_cast<std::int32_t>(value);
}

TEST(TimingRun, AProgramOverTheCpuLimitIsRecordedAtTheLimitWithMarkerMinusOne) {
  const kit_testing::ScratchDirectory scratch;
  // The second mode leaves the time to a child while the program itself sleeps.
  for (const std::vector<const char*>& mode :
       {std::vector<const char*>{"burn", "-1"}, std::vector<const char*>{"fork-spin", "pid"}}) {
    for (const std::string& record : TimeTestProgram(2, "3", mode)) {
      ASSERT_EQ(record.size(), 8u) << mode[0];
      EXPECT_EQ(record.substr(4), "\xFF\xFF\xFF\xFF") << mode[0];
      EXPECT_GE(RecordValue(record, 0), 3) << mode[0];
      EXPECT_LT(RecordValue(record, 0), 50) << mode[0] << ": it was stopped";
    }
  }
}

TEST(TimingRun, AProgramThatEndsInTimeIsRecordedWithItsTimeAndStatus) {
  const kit_testing::ScratchDirectory scratch;
  for (const std::string& record : TimeTestProgram(1, "50", {"burn", "300"})) {
    ASSERT_EQ(record.size(), 8u);
    EXPECT_EQ(record.substr(4), std::string(4, '\0'));
    EXPECT_GE(RecordValue(record, 0), 3);
    EXPECT_LT(RecordValue(record, 0), 50);
  }
  for (const std::string& record : TimeTestProgram(1, "50", {"exit", "7"})) {
    EXPECT_EQ(record, std::string("\0\0\0\0\x07\0\0\0", 8));
  }
}

}  // namespace
}  // namespace runner
