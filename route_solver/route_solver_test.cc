// The real route_solver as a jury meets it: its answers on the example tests and on random
// graphs earn every point from the real route_grader, and a fault in the test or in writing the
// answer is a fatal stop that leaves an old kelpa.ki as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "route_solver/random_graph_testing.h"
#include "test_files/test_files.h"
#include "testing/child_run.h"
#include "testing/scratch_directory.h"

namespace route_solver {
namespace {

using Outcome = kit_testing::ConsoleRun;

// The solver's answer to `test`, solved in a directory of its own below the current one.
std::string SolverAnswer(const std::string& test) {
  const std::string dir = "solve";
  std::filesystem::create_directory(dir);
  kit_testing::WriteBytes(dir + "/kelpa.be", test);
  const kit_testing::ChildRun run =
      kit_testing::RunChild({ROUTE_SOLVER_PATH}, dir, dir + "/console.out");
  EXPECT_TRUE(run.exited && run.status == 0) << test;
  return kit_testing::ReadBytes(dir + "/kelpa.ki");
}

// Grades `answers` as the contestant's answers of the tests in "tests" with route_grader, each
// run within the limit, and returns the score table.
std::string GradeAnswers(const std::vector<std::string>& answers) {
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const int test = static_cast<int>(i) + 1;
    kit_testing::WriteBytes(test_files::TestFileName("", "KELPA", test, ".KI"), answers[i]);
    kit_testing::WriteBytes(test_files::TestFileName("", "KELPA", test, ".STP"),
                            std::string("\x01\0\0\0\0\0\0\0", 8));
  }
  const Outcome graded = kit_testing::RunForConsole(
      {ROUTE_GRADER_PATH, "tests", std::to_string(answers.size()), "10"});
  EXPECT_EQ(graded.status, 0) << graded.console;
  return kit_testing::ReadBytes("KELPA.ERT");
}

std::string ScoreLine(const std::string& points) {
  std::string line;
  for (const char point : points) line += std::string("  ") + point;
  return line + "\r\n";
}

TEST(RouteSolverProgramTest, ItsAnswersOnTheExampleTestsEarnEveryPoint) {
  const kit_testing::ScratchDirectory scratch;
  std::filesystem::copy(KELPA_EXAMPLE_DIR "/tests", "tests");
  std::vector<std::string> answers;
  for (int test = 1; test <= 10; ++test) {
    const std::string input =
        kit_testing::ReadBytes(test_files::TestFileName("tests/", "KELPA", test, ".BE"));
    answers.push_back(SolverAnswer(input));
  }
  // Test 2 has no path: -1 earns its first point, and there is no path to earn the second.
  EXPECT_EQ(GradeAnswers(answers), ScoreLine("1111111111") + ScoreLine("1011111111"));
  EXPECT_EQ(answers[0], "1\r\n1 2 3 4 5\r\n");
  EXPECT_EQ(answers[1], "-1\r\n");
}

TEST(RouteSolverProgramTest, ItsAnswersOnRandomGraphsAreTheBestAndEarnEveryPoint) {
  const kit_testing::ScratchDirectory scratch;
  std::filesystem::create_directory("tests");
  std::mt19937 random(2024);
  std::vector<std::string> answers;
  std::string first_points;
  std::string second_points;
  for (int test = 1; test <= 15; ++test) {
    const SmallGraph graph = RandomGraph(random);
    const std::string input = GraphTestText(graph);
    answers.push_back(SolverAnswer(input));
    const BestPath best = BestPathByTryingAll(graph);
    EXPECT_EQ(answers.back().substr(0, answers.back().find('\r')), std::to_string(best.changes))
        << input;
    // The solver's answer as the jury's: the grader takes the value from it.
    kit_testing::WriteBytes(test_files::TestFileName("tests/", "KELPA", test, ".BE"), input);
    kit_testing::WriteBytes(test_files::TestFileName("tests/", "KELPA", test, ".KI"),
                            answers.back());
    first_points += '1';
    second_points += best.changes < 0 ? '0' : '1';
  }
  EXPECT_EQ(GradeAnswers(answers), ScoreLine(first_points) + ScoreLine(second_points));
}

TEST(RouteSolverProgramTest, AFaultIsAFatalStopThatLeavesAnOldAnswerAsItWas) {
  const std::string example = "5 2\r\n1 2 3 0\r\n4 5 0\r\n4\r\n1 2\r\n2 3\r\n3 4\r\n4 5\r\n";
  struct Case {
    const char* what;
    const char* input;  // nullptr: no kelpa.be
    int status;
  };
  const Case cases[] = {
      {"no kelpa.be", nullptr, 2},
      {"a token that is no number", "5 2\r\n1 2 x 0\r\n", 106},
      {"N above 1000", "1001 0\r\n0\r\n1 1\r\n", 201},
      {"the start vertex above N", "6 5", 201},
      {"the goal vertex 0", "1 0", 201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const kit_testing::ScratchDirectory scratch;
    if (c.input != nullptr) {
      const std::string input = c.input;
      kit_testing::WriteBytes("kelpa.be", input.size() > 4 ? input : example + input + "\r\n");
    }
    kit_testing::WriteBytes("kelpa.ki", "old\r\n");
    const Outcome outcome = kit_testing::RunForConsole({ROUTE_SOLVER_PATH});
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.console.rfind("Runtime error ", 0), 0U) << outcome.console;
    EXPECT_EQ(kit_testing::ReadBytes("kelpa.ki"), "old\r\n");
  }
}

TEST(RouteSolverProgramTest, AnAnswerThatCannotBeWrittenIsAFatalStopWithItsCode) {
  const kit_testing::ScratchDirectory scratch;
  kit_testing::WriteBytes("kelpa.be", "1 1\r\n1 0\r\n0\r\n1 1\r\n");
  std::filesystem::create_symlink("/dev/full", "kelpa.ki");
  EXPECT_EQ(kit_testing::RunForConsole({ROUTE_SOLVER_PATH}).status, 101);
  std::filesystem::remove("kelpa.ki");
  std::filesystem::create_directory("kelpa.ki");
  EXPECT_EQ(kit_testing::RunForConsole({ROUTE_SOLVER_PATH}).status, 5);
}

TEST(RouteSolverProgramTest, FollowsTheCommandLineConventions) {
  const kit_testing::ScratchDirectory scratch;
  const Outcome version = kit_testing::RunForConsole({ROUTE_SOLVER_PATH, "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.console.rfind("route_solver ", 0), 0U);
  EXPECT_EQ(kit_testing::RunForConsole({ROUTE_SOLVER_PATH, "--help"}).status, 0);
  EXPECT_EQ(kit_testing::RunForConsole({ROUTE_SOLVER_PATH, "extra"}).status, 64);
  EXPECT_FALSE(kit_testing::FileExists("kelpa.ki"));
}

}  // namespace
}  // namespace route_solver
