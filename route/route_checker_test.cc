// The route checker in process: the jury's faults that stop the run, the jury's files it never
// reads, and a contestant's answer that fails to read. The outcomes of contestants' answers are
// golden cases of the real program (tests/e2e/route_*).
#include "route/route_checker.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "testing/failing_host.h"
#include "testing/scratch_directory.h"
#include "testing/stop_capture.h"
#include "textio/fatal_stop.h"
#include "textio/io_error.h"

namespace route {
namespace {

AdjacencyRow PlainRow(std::size_t bytes) { return AdjacencyRow(new std::uint8_t[bytes]()); }

// The five vertices {1, 2, 3} {4, 5} on the path 1-2-3-4-5; S and T are the caller's.
std::string ExampleWith(const std::string& start_and_goal) {
  return "5 2\r\n1 2 3 0\r\n4 5 0\r\n4\r\n1 2\r\n2 3\r\n3 4\r\n4 5\r\n" + start_and_goal + "\r\n";
}

struct Outcome {
  frame::TestPoints points;
  std::string console;
  textio::IoCode stop = textio::kNoError;  // the fatal stop's code, if one came
  std::string reason;                      // with its place, when the check was explained
};

class RouteCheckerTest : public ::testing::Test {
 protected:
  RouteCheckerTest() {
    std::filesystem::create_directory("tests");
    AllocateAdjacencyRows(graph_, PlainRow);
  }
  ~RouteCheckerTest() override { static_cast<void>(textio::TakeIoError()); }

  // Plants the test's files (no test input when `test_input` is empty) and checks test 1 as the
  // frame would call the checker.
  Outcome Check(const std::string& contestant, const std::string& jury,
                const std::optional<std::string>& test_input) {
    kit_testing::WriteBytes("KELPA1.KI", contestant);
    kit_testing::WriteBytes("tests/KELPA1.KI", jury);
    if (test_input) kit_testing::WriteBytes("tests/KELPA1.BE", *test_input);
    return CheckPlanted();
  }

  Outcome CheckPlanted() {
    frame::GradingRun run;
    frame::ReasonLog reasons;
    if (explain_) run.reasons = &reasons;
    run.test_prefix = "tests\\";
    textio::OpenForReading(run.contestant_answer, "KELPA1.KI");
    textio::OpenForReading(run.jury_answer, "tests\\KELPA1.KI");
    textio::TextFile console;
    textio::OpenForWriting(console, "console.txt");
    textio::CheckIo();

    Outcome outcome;
    outcome.stop = kit_testing::StopCode([&] { CheckRouteAnswerOn(run, 1, graph_, console); });
    if (outcome.stop == textio::kNoError) {
      EXPECT_FALSE(textio::IoErrorPending()) << "the checker left an error for the frame";
    }
    static_cast<void>(textio::TakeIoError());
    textio::CloseFile(console);
    outcome.points = run.scores.PointsOf(1);
    outcome.console = kit_testing::ReadBytes("console.txt");
    if (const auto& reason = reasons.Of(1)) {
      outcome.reason =
          frame::DescribeReason(*reason, kit_testing::ReadBytes("KELPA1.KI")).WithPlace();
    }
    return outcome;
  }

  kit_testing::ScratchDirectory scratch_;
  bool explain_ = false;
  GraphStore graph_;
};

TEST_F(RouteCheckerTest, JuryFaultsAreFatalStops) {
  struct Row {
    const char* what;
    std::string contestant;
    std::string jury;
    std::optional<std::string> test_input;
    textio::IoCode code;
  };
  const Row rows[] = {
      {"the jury's count is no number", "1\r\n", "one\r\n", ExampleWith("1 5"), 106},
      {"the test input is missing", "1\r\n1 2\r\n", "1\r\n", std::nullopt, 2},
      {"the test input holds a bad token", "1\r\n1 2\r\n", "1\r\n", "5 x\r\n", 106},
      // The contestant's first vertex matches the jury's start; the first step indexes it.
      {"start vertex 0", "1\r\n0 1\r\n", "1\r\n", ExampleWith("0 5"), 201},
      {"start vertex 1001", "1\r\n1001 1\r\n", "1\r\n", ExampleWith("1001 5"), 201},
  };
  for (const Row& row : rows) {
    std::filesystem::remove("tests/KELPA1.BE");
    const Outcome outcome = Check(row.contestant, row.jury, row.test_input);
    EXPECT_EQ(outcome.stop, row.code) << row.what;
  }
}

TEST_F(RouteCheckerTest, TestInputIsReadOnlyForAPathToWalk) {
  // No test input exists: a wrong count and a right "no path" never look for it.
  struct Row {
    const char* what;
    std::string contestant;
    std::string jury;
    std::uint8_t first_point;
  };
  const Row rows[] = {
      {"a wrong count", "2\r\n1 2 3 4 5\r\n", "1\r\n", 0},
      {"a count followed by text", "1 1 2 3 4 5\r\n", "1\r\n", 0},
      {"no path, rightly stated", "-1\r\n", "-1\r\n1 2\r\n", 1},
  };
  for (const Row& row : rows) {
    const Outcome outcome = Check(row.contestant, row.jury, std::nullopt);
    EXPECT_EQ(outcome.stop, textio::kNoError) << row.what;
    EXPECT_EQ(outcome.points.first, row.first_point) << row.what;
    EXPECT_EQ(outcome.points.second, 0) << row.what;
    EXPECT_EQ(outcome.console, "1 ") << row.what;
  }
}

TEST_F(RouteCheckerTest, StartOutsideTheRowsPassesWhileNoStepIsTaken) {
  // A path of the start vertex alone indexes nothing, so the jury's odd start goes unnoticed.
  const Outcome outcome = Check("0\r\n1001\r\n", "0\r\n", ExampleWith("1001 1001"));
  EXPECT_EQ(outcome.stop, textio::kNoError);
  EXPECT_EQ(outcome.console, "1 .");
  EXPECT_EQ(outcome.points.first, 1);
  EXPECT_EQ(outcome.points.second, 1);
}

TEST_F(RouteCheckerTest, ContestantAnswerThatFailsToReadOnlyEndsTheCheck) {
  kit_testing::WriteBytes("KELPA1.KI", "1\r\n1 2 3 4 5\r\n");
  kit_testing::WriteBytes("tests/KELPA1.KI", "1\r\n");
  kit_testing::WriteBytes("tests/KELPA1.BE", ExampleWith("1 5"));
  kit_testing::ScopedFailingHost host;
  // The jury's answer is read first; the contestant's first block then fails.
  host->FailCall(kit_testing::HostCall::kRead, EIO, 1);
  const Outcome outcome = CheckPlanted();
  EXPECT_EQ(outcome.stop, textio::kNoError);
  EXPECT_EQ(outcome.points.first, 0);
  EXPECT_EQ(outcome.console, "1 ");
}

TEST_F(RouteCheckerTest, WalkCountsChangesBetweenGroupsOnly) {
  // Groups {1, 2, 3} {4, 5}: the walk 1 2 3 4 3 4 5 changes group three times.
  const std::string walk = "1 2 3 4 3 4 5\r\n";
  EXPECT_EQ(Check("3\r\n" + walk, "3\r\n", ExampleWith("1 5")).points.second, 1);
  EXPECT_EQ(Check("1\r\n" + walk, "1\r\n", ExampleWith("1 5")).points.second, 0);
}

// The walk 1 2 1 2 ... 1 2 3 4 5 of the example: one group change, however long it is.
std::string LongWalk(std::size_t back_and_forth) {
  std::string walk = "1";
  for (std::size_t i = 0; i < back_and_forth; ++i) walk.append(" 2 1");
  return walk + " 2 3 4 5";
}

TEST_F(RouteCheckerTest, PathsLongerThanABlockEndAsTheirLastStepSays) {
  // Longer than a read block: the steps around the block's edge and at the end both count.
  const std::string walk = LongWalk(40'000);
  struct Row {
    const char* what;
    std::string path_line;
    std::string console;
    std::uint8_t second_point;
  };
  const Row rows[] = {
      {"reaches the goal", walk + "\r\n", "1 .", 1},
      {"at the end of the file", walk, "1 .", 1},
      {"blanks of every kind", "\t" + walk + " \t \x01\r\n4 5\r\n", "1 .", 1},
      {"the next line is not read", walk + "\r\n4\r\n", "1 .", 1},
      {"a step off the graph at the end", walk + " 3\r\n", "1 nemel \r\n", 0},
      {"a step to itself at the end", walk + " 5\r\n", "1 nemel \r\n", 0},
      {"a vertex above N at the end", walk + " 6\r\n", "1 ", 0},
      {"vertex 0 at the end", walk + " 0\r\n", "1 ", 0},
      {"a negative vertex at the end", walk + " -4\r\n", "1 ", 0},
      {"65540 is not vertex 4", walk + " 65540\r\n", "1 ", 0},
      {"a token that is no number at the end", walk + " 4x\r\n", "1 ", 0},
      {"an LF alone ends no line", walk + "\n4 3 2 1\r\n", "1 .", 0},
      {"the end mark ends the path", walk + "\x1A 4", "1 .", 1},
  };
  for (const Row& row : rows) {
    const Outcome outcome = Check("1\r\n" + row.path_line, "1\r\n", ExampleWith("1 5"));
    EXPECT_EQ(outcome.stop, textio::kNoError) << row.what;
    EXPECT_EQ(outcome.console, row.console) << row.what;
    EXPECT_EQ(outcome.points.first, 1) << row.what;
    EXPECT_EQ(outcome.points.second, row.second_point) << row.what;
  }
}

TEST_F(RouteCheckerTest, DeviceFailingAtABlockEdgeStopsOnlyWhileSeekingTheLineEnd) {
  // The contestant's second read fails. A block that ends in a blank leaves the failure to the
  // search for the line end, a device fault: fatal. A block that ends in a token leaves it to
  // the reading of that number, which then fails like any unreadable vertex.
  struct Row {
    const char* what;
    std::string count_line;  // its length places the block's edge
    char last_byte_of_block;
    textio::IoCode stop;
  };
  const Row rows[] = {
      {"a blank ends the block", "1 \r\n", ' ', 161},
      {"a token ends the block", "1\r\n", '1', textio::kNoError},
  };
  for (const Row& row : rows) {
    const std::string answer = row.count_line + LongWalk(40'000) + "\r\n";
    ASSERT_EQ(answer[textio::kTextBufferBytes - 1], row.last_byte_of_block) << row.what;
    kit_testing::WriteBytes("KELPA1.KI", answer);
    kit_testing::WriteBytes("tests/KELPA1.KI", "1\r\n");
    kit_testing::WriteBytes("tests/KELPA1.BE", ExampleWith("1 5"));
    kit_testing::ScopedFailingHost host;
    // Reads: the jury's answer, the first block, the test input, then the second block.
    host->FailCall(kit_testing::HostCall::kRead, EIO, 3);
    const Outcome outcome = CheckPlanted();
    EXPECT_EQ(outcome.stop, row.stop) << row.what;
    EXPECT_EQ(outcome.console, "1 ") << row.what;
    EXPECT_EQ(outcome.points.first, 1) << row.what;
    EXPECT_EQ(outcome.points.second, 0) << row.what;
  }
}

TEST_F(RouteCheckerTest, EveryPointNotEarnedHasItsReasonAndPlace) {
  // Groups {1, 2, 3} {4, 5} on the path 1-2-3-4-5, S = 1, T = 5: the jury expects 1.
  explain_ = true;
  const std::string long_walk = LongWalk(40'000);
  struct Row {
    std::string jury;
    std::string answer;
    std::string reason;  // empty: every point the test can give was earned
  };
  const Row rows[] = {
      {"1", "1\r\n1 2 3 4 5\r\n", ""},
      {"-1", "-1\r\n", ""},
      {"1", "2\r\n1 2 3 4 5\r\n", "value 2, expected 1 (line 1, column 1)"},
      {"-1", "\r\n 1\r\n1 2 3 4 5\r\n", "value 1, expected -1 (line 2, column 2)"},
      {"1", "", "no value: the answer is empty (line 1, column 1)"},
      {"1", "one\r\n", "the value is not a number (line 1, column 1)"},
      {"1", "1\n1 2 3 4 5\n", "line 1 ends with LF, not CR LF"},
      {"1", "1 \t1 2 3 4 5\r\n", "more follows the value on its line (line 1, column 4)"},
      {"1", "1\r\n", "no path after the value (line 2, column 1)"},
      {"1", "1\r\n2 3 4 5\r\n", "the path starts at 2, not at S = 1 (line 2, column 1)"},
      {"1", "1\r\nx 2 3 4 5\r\n", "vertex 1 of the path is not a number (line 2, column 1)"},
      {"1", "1\r\n1 3 4 5\r\n", "no edge between 1 and 3 (line 2, column 3)"},
      {"1", "1\r\n1 2 2 3 4 5\r\n", "no edge between 2 and 2 (line 2, column 5)"},
      {"1", "1\r\n1 2 3 4 6\r\n", "vertex 6 is not in 1..5 (line 2, column 9)"},
      {"1", "1\r\n1 2 -3\r\n", "vertex -3 is not in 1..5 (line 2, column 5)"},
      {"1", "1\r\n1 2 3x\r\n", "vertex 3 of the path is not a number (line 2, column 5)"},
      {"1", "1\r\n1 2 3 4\r\n5\r\n", "the path ends at 4, not at T = 5"},
      {"1", "1\r\n1 2 3 4 3 4 5\r\n", "3 group changes, the value says 1"},
      // Past the first read block, the place still names the vertex's own column.
      {"1", "1\r\n" + long_walk + " 3\r\n",
       "no edge between 5 and 3 (line 2, column " + std::to_string(long_walk.size() + 2) + ")"},
      {"1", "1\r\n" + long_walk + " x\r\n",
       "vertex 80006 of the path is not a number (line 2, column " +
           std::to_string(long_walk.size() + 2) + ")"},
  };
  for (const Row& row : rows) {
    const Outcome outcome = Check(row.answer, row.jury + "\r\n", ExampleWith("1 5"));
    EXPECT_EQ(outcome.stop, textio::kNoError) << row.answer.substr(0, 40);
    EXPECT_EQ(outcome.reason, row.reason) << row.answer.substr(0, 40);
  }
}

TEST_F(RouteCheckerTest, AReasonChangesNeitherPointsNorMarks) {
  const std::string answers[] = {"1\r\n1 3 4 5\r\n", "1\r\n1 2 3 4\r\n", "2\r\n"};
  for (const std::string& answer : answers) {
    explain_ = false;
    const Outcome plain = Check(answer, "1\r\n", ExampleWith("1 5"));
    explain_ = true;
    const Outcome explained = Check(answer, "1\r\n", ExampleWith("1 5"));
    EXPECT_EQ(plain.reason, "");
    EXPECT_NE(explained.reason, "") << answer;
    EXPECT_EQ(explained.console, plain.console) << answer;
    EXPECT_EQ(explained.points.first, plain.points.first) << answer;
    EXPECT_EQ(explained.points.second, plain.points.second) << answer;
  }
}

}  // namespace
}  // namespace route
