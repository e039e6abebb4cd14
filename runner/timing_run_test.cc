// The names the contestant's program uses, the progress line of one test, and whole timing runs
// whose stopwatch records are read back.
#include "runner/timing_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "textio/arguments.h"
#include "textio/scratch_directory.h"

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

// Runs the whole timing run on `count` KELPA tests in the current directory with the test program
// in `mode`, and returns the stopwatch records' bytes by test.
std::vector<std::string> TimeTestProgram(int count, const char* limit,
                                         std::vector<const char*> mode) {
  std::filesystem::create_directory("tests");
  const std::string count_text = std::to_string(count);
  std::vector<const char*> argv = {"timing_runner",    "KELPA", "tests",
                                   count_text.c_str(), limit,   RUNNER_TEST_PROGRAM};
  argv.insert(argv.end(), mode.begin(), mode.end());
  for (int test = 1; test <= count; ++test) {
    textio::WriteBytes("tests/KELPA" + std::to_string(test) + ".BE", "5 2\r\n");
  }
  textio::SetArguments(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(RunTiming(static_cast<int>(argv.size()) - 1), 0);
  textio::SetArguments(0, nullptr);
  std::vector<std::string> records;
  for (int test = 1; test <= count; ++test) {
    records.push_back(textio::ReadBytes("KELPA" + std::to_string(test) + ".STP"));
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
  const textio::ScratchDirectory scratch;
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
  const textio::ScratchDirectory scratch;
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
