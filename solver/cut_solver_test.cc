// The solver's least costs and order of cuts against plain references: every order on small
// sticks, every split on larger ones, up to the largest problem and the graders' limit.
#include "solver/cut_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "solver/cut_problem.h"
#include "solver/cut_problem_testing.h"

namespace solver {
namespace {

CutProblem MakeProblem(std::int16_t length, std::vector<std::int16_t> positions) {
  std::sort(positions.begin(), positions.end());
  return ProblemAsRead(length, positions);
}
// The replay is independent of the dynamic programme: it keeps the cuts made so far and charges
// each new cut the distance between its nearest neighbours among them and the stick's ends.
std::int32_t ReplayCost(std::int16_t length, const std::vector<std::int16_t>& cuts_in_order) {
  std::set<std::int16_t> made{0, length};
  std::int32_t total = 0;
  for (const std::int16_t cut : cuts_in_order) {
    const auto right = made.upper_bound(cut);
    total += *right - *std::prev(right);
    made.insert(cut);
  }
  return total;
}

std::int32_t BruteForceLeastCost(std::int16_t length, std::vector<std::int16_t> positions) {
  std::sort(positions.begin(), positions.end());
  std::int32_t least = ReplayCost(length, positions);
  while (std::next_permutation(positions.begin(), positions.end())) {
    least = std::min(least, ReplayCost(length, positions));
  }
  return least;
}

std::vector<std::int16_t> SolversOrder(const CutProblem& problem, const CutSolution& solution) {
  CutOrder order;
  ListCutOrder(solution, 0, static_cast<std::uint8_t>(problem.CutCount + 1), order);
  std::vector<std::int16_t> cuts;
  for (int t = 0; t < order.length; ++t) cuts.push_back(problem.StickPoints[order.cuts[t]]);
  return cuts;
}

// Distinct positions strictly inside a stick of the given length.
std::vector<std::int16_t> RandomPositions(std::mt19937& random, std::int16_t length, int count) {
  std::vector<std::int16_t> inside(static_cast<std::size_t>(length - 1));
  std::iota(inside.begin(), inside.end(), std::int16_t{1});
  std::shuffle(inside.begin(), inside.end(), random);
  inside.resize(static_cast<std::size_t>(count));
  return inside;
}

// Every split of every piece tried, lowest first, with 64-bit sums: the plain recurrence, to
// hold the solver's answer against on problems too large to try every order.
struct EverySplitAnswer {
  std::vector<std::vector<int>> best_split;
  std::int64_t least_cost = 0;
};

EverySplitAnswer TryEverySplit(const std::vector<std::int32_t>& StickPoints) {
  const int points = static_cast<int>(StickPoints.size());
  std::vector<std::vector<std::int64_t>> cost(points, std::vector<std::int64_t>(points, 0));
  EverySplitAnswer answer{std::vector<std::vector<int>>(points, std::vector<int>(points, 0)), 0};
  for (int d = 2; d < points; ++d) {
    for (int i = 0; i + d < points; ++i) {
      const int j = i + d;
      std::int64_t least = INT64_MAX;
      for (int k = i + 1; k < j; ++k) {
        if (cost[i][k] + cost[k][j] < least) {
          least = cost[i][k] + cost[k][j];
          answer.best_split[i][j] = k;
        }
      }
      cost[i][j] = least + StickPoints[j] - StickPoints[i];
    }
  }
  answer.least_cost = cost[0][points - 1];
  return answer;
}

EverySplitAnswer TryEverySplit(const CutProblem& problem) {
  return TryEverySplit(std::vector<std::int32_t>(
      problem.StickPoints.begin(), problem.StickPoints.begin() + problem.CutCount + 2));
}

// Whether every piece of a stick with `count` cuts has the split of trying every split.
template <typename Solution>
testing::AssertionResult SameSplits(const Solution& solution, const EverySplitAnswer& expected,
                                    int count) {
  for (int i = 0; i <= count; ++i) {
    for (int j = i + 1; j <= count + 1; ++j) {
      if (solution.BestSplit[i][j] != expected.best_split[i][j]) {
        return testing::AssertionFailure()
               << "piece " << i << "-" << j << ": split " << int{solution.BestSplit[i][j]}
               << ", not " << expected.best_split[i][j];
      }
    }
  }
  return testing::AssertionSuccess();
}

TEST(CutSolverTest, AgreesWithEveryOrderOnSmallRandomSticks) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 400; ++round) {
    const int count = std::uniform_int_distribution<int>(0, 7)(random);
    // Short sticks make many orders cost the same; long ones make costs far apart.
    const int longest = round % 2 == 0 ? count + 6 : kMaxLength;
    const auto length =
        static_cast<std::int16_t>(std::uniform_int_distribution<int>(count + 1, longest)(random));
    const std::vector<std::int16_t> positions = RandomPositions(random, length, count);
    const CutProblem problem = MakeProblem(length, positions);
    CutSolution solution;
    SolveCutCosts(problem, solution);

    SCOPED_TRACE(testing::Message() << "round " << round << ", L " << length << ", N " << count);
    EXPECT_EQ(solution.LeastCost, BruteForceLeastCost(length, positions));
    const std::vector<std::int16_t> order = SolversOrder(problem, solution);
    std::vector<std::int16_t> listed = order;
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, std::vector<std::int16_t>(problem.StickPoints.begin() + 1,
                                                problem.StickPoints.begin() + 1 + count))
        << "the order lists every cut once";
    EXPECT_EQ(ReplayCost(length, order), solution.LeastCost) << "the order attains the cost";
  }
}

TEST(CutSolverTest, LowestSplitWinsAmongEqualCandidates) {
  // A stick of 3 cut at 1 and 2 costs 3 + 2 in either order: the lower point comes first.
  const CutProblem tie = MakeProblem(3, {1, 2});
  CutSolution solution;
  SolveCutCosts(tie, solution);
  EXPECT_EQ(solution.LeastCost, 5);
  EXPECT_EQ(solution.BestSplit[0][3], 1);
  EXPECT_EQ(SolversOrder(tie, solution), (std::vector<std::int16_t>{1, 2}));
  // Four cuts one unit apart: starting at 2 or at 3 both cost 5 + 3 + 2 + 2 = 12.
  const CutProblem four = MakeProblem(5, {1, 2, 3, 4});
  SolveCutCosts(four, solution);
  EXPECT_EQ(solution.LeastCost, 12);
  EXPECT_EQ(SolversOrder(four, solution), (std::vector<std::int16_t>{2, 1, 3, 4}));
}

TEST(CutSolverTest, PiecesWithoutCutsHaveNoSplit) {
  const CutProblem problem = MakeProblem(10, {2, 4, 7});
  CutSolution solution;
  solution.BestSplit[1][2] = 99;  // a stale entry that the solver must overwrite
  SolveCutCosts(problem, solution);
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(solution.BestSplit[i][i + 1], 0) << "piece " << i;
  EXPECT_EQ(solution.LeastCost, 20);
}

TEST(CutSolverTest, NoCutsCostNothing) {
  const CutProblem problem = MakeProblem(kMaxLength, {});
  CutSolution solution;
  solution.LeastCost = 7;
  SolveCutCosts(problem, solution);
  EXPECT_EQ(solution.LeastCost, 0);
  EXPECT_TRUE(SolversOrder(problem, solution).empty());
}

// The largest problem: 100 cuts on the longest stick, one unit apart at the left end so that
// most splits tie. The order still attains the cost and lists every cut once.
TEST(CutSolverTest, SolvesTheLargestProblem) {
  std::vector<std::int16_t> positions;
  for (int i = 1; i <= kMaxCuts; ++i) positions.push_back(static_cast<std::int16_t>(i));
  const CutProblem problem = MakeProblem(kMaxLength, positions);
  CutSolution solution;
  SolveCutCosts(problem, solution);
  const std::vector<std::int16_t> order = SolversOrder(problem, solution);
  ASSERT_EQ(order.size(), std::size_t{kMaxCuts});
  EXPECT_EQ(ReplayCost(kMaxLength, order), solution.LeastCost);
  EXPECT_LE(solution.LeastCost, kMaxCuts * kMaxLength);
  // Made later, the cut at 100 would cost almost the whole stick on top of the first cut.
  EXPECT_EQ(order.front(), 100);
}

// Every size up to the largest, on sticks from as short as the cuts allow (most splits tie) to
// the longest: the whole split table, not only the cost, is the one of trying every split.
TEST(CutSolverTest, ChoosesTheSplitsOfTryingEverySplit) {
  std::mt19937 random(20251222);
  for (int round = 0; round < 600; ++round) {
    const int count = round < 101 ? round : std::uniform_int_distribution<int>(0, kMaxCuts)(random);
    const int longest =
        std::vector<int>{count + 1, count + 3, 2 * count + 2, kMaxLength}[round % 4];
    const auto length =
        static_cast<std::int16_t>(std::uniform_int_distribution<int>(count + 1, longest)(random));
    const CutProblem problem = MakeProblem(length, RandomPositions(random, length, count));
    CutSolution solution;
    SolveCutCosts(problem, solution);
    const EverySplitAnswer expected = TryEverySplit(problem);

    SCOPED_TRACE(testing::Message() << "round " << round << ", L " << length << ", N " << count);
    ASSERT_EQ(solution.LeastCost, expected.least_cost);
    ASSERT_TRUE(SameSplits(solution, expected, count));
  }
}

// The graders take up to 199 positions on sticks of any length: the same recurrence, with the
// same splits, solves those when a test set is checked.
TEST(CutSolverTest, SolvesUpToTheGradersLimitWithTheSameSplits) {
  std::mt19937 random(199);
  for (int round = 0; round < 40; ++round) {
    const int count =
        round == 0 ? kMaxGradedCuts : std::uniform_int_distribution<int>(0, 199)(random);
    const int length =
        std::uniform_int_distribution<int>(count + 1, round % 2 ? 1000000 : 400)(random);
    std::set<std::int32_t> inside;
    while (static_cast<int>(inside.size()) < count) {
      inside.insert(std::uniform_int_distribution<int>(1, length - 1)(random));
    }
    std::vector<std::int32_t> points{0};
    points.insert(points.end(), inside.begin(), inside.end());
    points.push_back(length);
    GradedCutSolution solution;
    SolveStickPoints<kMaxGradedCuts>(points, solution);
    const EverySplitAnswer expected = TryEverySplit(points);

    SCOPED_TRACE(testing::Message() << "round " << round << ", L " << length << ", N " << count);
    ASSERT_EQ(solution.LeastCost, expected.least_cost);
    ASSERT_TRUE(SameSplits(solution, expected, count));
  }
}

}  // namespace
}  // namespace solver
