// The programs as users meet them: cut_solver run in a scratch directory, and its answer to the
// largest test graded by cut_grader with full points.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/child_run.h"
#include "testing/scratch_directory.h"

namespace {

using Outcome = kit_testing::ConsoleRun;

// Runs the program in the current directory and collects its standard output.
Outcome RunProgram(const std::string& program, const std::vector<std::string>& arguments = {}) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return kit_testing::RunForConsole(argv, "console.out", "console.err");
}

// 100 distinct positions, unsorted, on the longest stick: 7919 is prime and shares no factor
// with 9999, so i * 7919 mod 9999 differs for every i below 9999. Ten to a line.
std::string LargestTest() {
  std::string input = "10000\r\n100\r\n";
  for (int i = 1; i <= 100; ++i) {
    input += std::to_string(i * 7919 % 9999 + 1);
    input += i % 10 == 0 ? "\r\n" : " ";
  }
  return input;
}

TEST(CutSolverProgramTest, SolvesTheLargestTestSilently) {
  kit_testing::ScratchDirectory scratch;
  kit_testing::WriteBytes("rux.be", LargestTest());
  const Outcome outcome = RunProgram(CUT_SOLVER_PATH);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.console, "");
  // The cost line, then 100 positions each followed by one space, then CR LF.
  const std::string answer = kit_testing::ReadBytes("rux.ki");
  std::size_t line_ends = 0;
  std::size_t spaces = 0;
  for (std::size_t at = 0; at < answer.size(); ++at) {
    line_ends += answer.compare(at, 2, "\r\n") == 0 ? 1 : 0;
    spaces += answer[at] == ' ' ? 1 : 0;
  }
  EXPECT_EQ(line_ends, 2U);
  EXPECT_EQ(spaces, 100U);
  EXPECT_EQ(answer.substr(answer.size() - 3), " \r\n");
}

TEST(CutSolverProgramTest, GraderGivesTheSolversAnswerFullPoints) {
#ifndef CUT_GRADER_PATH
  GTEST_SKIP() << "this tree builds no cut_grader";
#else
  // Time 5 tenths of a second, marker 0 (the run ended by itself), both little-endian 32-bit.
  const std::string stopwatch_within_limit("\x05\0\0\0\0\0\0\0", 8);
  kit_testing::ScratchDirectory scratch;
  kit_testing::WriteBytes("rux.be", LargestTest());
  ASSERT_EQ(RunProgram(CUT_SOLVER_PATH).status, 0);
  const std::string answer = kit_testing::ReadBytes("rux.ki");

  ASSERT_TRUE(std::filesystem::create_directory("tests"));
  kit_testing::WriteBytes("tests/RUX1.BE", LargestTest());
  kit_testing::WriteBytes("tests/RUX1.KI", answer);  // as the jury's answer
  kit_testing::WriteBytes("RUX1.KI", answer);        // and as the contestant's
  kit_testing::WriteBytes("RUX1.STP", stopwatch_within_limit);
  const Outcome outcome = RunProgram(CUT_GRADER_PATH, {"tests", "1", "10"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.console, "");
  EXPECT_EQ(kit_testing::ReadBytes("RUX.ERT"), "  1\r\n  1\r\n");
#endif
}

}  // namespace
