// The RUX generator's answers are the reference solver's, byte for byte, and the grader awards
// both points to them.
#include "bench/rux_test_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "testing/child_run.h"
#include "testing/scratch_directory.h"

namespace {

// Each row fixes the cost and the order of cuts. Without cuts the cost is 0 and the second line is
// empty; for 10 with cuts at 2, 4 and 7, cutting at 4 costs 10, then the parts cost 4 and 6, which
// makes 20.
TEST(PlanCuts, FindsTheLeastCostAndTheSolversOrder) {
  const struct {
    bench::StickCuts stick;
    const char* answer;
  } cases[] = {
      {{10, {}}, "0\r\n\r\n"},
      {{10, {2, 4, 7}}, "20\r\n4 2 7 \r\n"},
      {{3, {1, 2}}, "5\r\n1 2 \r\n"},  // both orders cost 5: the lower first cut wins
      {{4, {1, 2, 3}}, "8\r\n2 1 3 \r\n"},
      {{100, {25, 50, 75}}, "200\r\n50 25 75 \r\n"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(bench::RuxAnswer(bench::PlanCuts(row.stick)), row.answer)
        << bench::RuxTestInput(row.stick);
  }
}

// 199 of the 299 possible positions are asked for, so many draws repeat and the generator has to
// go on past them.
TEST(SpreadCuts, DrawsDistinctIncreasingPositionsInsideTheStick) {
  const bench::StickCuts stick = bench::SpreadCuts(300, 199, 5);
  ASSERT_EQ(stick.positions.size(), 199U);
  EXPECT_EQ(std::set<int>(stick.positions.begin(), stick.positions.end()).size(), 199U);
  EXPECT_TRUE(std::is_sorted(stick.positions.begin(), stick.positions.end()));
  EXPECT_GT(stick.positions.front(), 0);
  EXPECT_LT(stick.positions.back(), 300);
}

// One generated answer serves twice: the solver's output must equal it byte for byte, and then the
// grader reads it as the contestant's answer.
TEST(RuxCases, TheSolverWritesTheGeneratedAnswerAndTheGraderAcceptsIt) {
  const kit_testing::ScratchDirectory scratch;
  const bench::StickCuts stick = bench::SpreadCuts(10000, 100, 3);
  const std::string answer = bench::RuxAnswer(bench::PlanCuts(stick));
  kit_testing::WriteBytes("rux.be", bench::RuxTestInput(stick));
  const kit_testing::ChildRun solved =
      kit_testing::RunChild({KIT_BIN_DIR "/cut_solver"}, ".", "console.out");
  EXPECT_EQ(solved.status, 0);
  EXPECT_EQ(kit_testing::ReadBytes("rux.ki"), answer);

  std::filesystem::create_directory("tests");
  kit_testing::WriteBytes("tests/RUX1.BE", bench::RuxTestInput(stick));
  // The jury's file gets the first line alone, the cost with its CR LF: "20\r\n" out of "20\r\n4 2
  // 7 \r\n".
  kit_testing::WriteBytes("tests/RUX1.KI", answer.substr(0, answer.find('\n') + 1));
  kit_testing::WriteBytes("RUX1.KI", answer);
  // Eight zero bytes are the record of a run of 0 tenths with exit status 0.
  kit_testing::WriteBytes("RUX1.STP", std::string(8, '\0'));
  const kit_testing::ChildRun graded =
      kit_testing::RunChild({KIT_BIN_DIR "/cut_grader", "tests", "1", "10"}, ".", "console.out");
  EXPECT_EQ(graded.status, 0);
  EXPECT_EQ(kit_testing::ReadBytes("console.out"), "");
  EXPECT_EQ(kit_testing::ReadBytes("RUX.ERT"), "  1\r\n  1\r\n");
}

}  // namespace
