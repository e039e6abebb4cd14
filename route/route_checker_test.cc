// The route checker in process: the jury's faults that stop the run, the jury's files it never
// reads, and a contestant's answer that fails to read. The outcomes of contestants' answers are
// golden cases of the real program (tests/e2e/route_*).
#include "route/route_checker.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "textio/fatal_stop.h"
#include "textio/host_fake.h"
#include "textio/io_error.h"
#include "textio/scratch_directory.h"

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
    textio::WriteBytes("KELPA1.KI", contestant);
    textio::WriteBytes("tests/KELPA1.KI", jury);
    if (test_input) textio::WriteBytes("tests/KELPA1.BE", *test_input);
    return CheckPlanted();
  }

  Outcome CheckPlanted() {
    frame::GradingRun run;
    run.test_prefix = "tests\\";
    textio::OpenForReading(run.contestant_answer, "KELPA1.KI");
    textio::OpenForReading(run.jury_answer, "tests\\KELPA1.KI");
    textio::TextFile console;
    textio::OpenForWriting(console, "console.txt");
    textio::CheckIo();

    Outcome outcome;
    {
      const textio::FatalStopObserver observer;
      try {
        CheckRouteAnswerOn(run, 1, graph_, console);
      } catch (const textio::FatalStopped& stop) {
        outcome.stop = stop.code;
      }
    }
    if (outcome.stop == textio::kNoError) {
      EXPECT_FALSE(textio::IoErrorPending()) << "the checker left an error for the frame";
    }
    static_cast<void>(textio::TakeIoError());
    textio::CloseFile(console);
    outcome.points = run.scores.PointsOf(1);
    outcome.console = textio::ReadBytes("console.txt");
    return outcome;
  }

  textio::ScratchDirectory scratch_;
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
  textio::WriteBytes("KELPA1.KI", "1\r\n1 2 3 4 5\r\n");
  textio::WriteBytes("tests/KELPA1.KI", "1\r\n");
  textio::WriteBytes("tests/KELPA1.BE", ExampleWith("1 5"));
  textio::ScopedFailingHost host;
  // The jury's answer is read first; the contestant's first block then fails.
  host->FailCall(textio::HostCall::kRead, EIO, 1);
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

}  // namespace
}  // namespace route
