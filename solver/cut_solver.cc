#include "solver/cut_solver.h"

#include <algorithm>
#include <cassert>

#include "solver/checked_arithmetic.h"

namespace solver {
namespace {

/// Entry [i][j], i below j: the least cost of all the cuts inside the piece between points i
/// and j. Only entries with i below j are written or read.
template <int MaxCuts>
using CostTable = PointTable<MaxCuts, std::int32_t>;

// The running minimum starts above every candidate, so the first split always becomes the best.
constexpr std::int32_t kAboveEveryCost = 200000000;
static_assert(kAboveEveryCost > kMaxCuts * kMaxLength,
              "no cost exceeds 100 cuts of a whole stick of the longest length");
static_assert(kMaxGradedCuts + 1 <= UINT8_MAX, "point indices fit a split table entry");

struct Split {
  std::int32_t cost;  // the cost of both parts together
  int point;
};

// The cheapest split of the piece (i, j) at the points `first` to `last`, tried in increasing
// order; strictly below keeps the lowest among equal candidates.
template <int MaxCuts>
Split CheapestSplitInRange(const CostTable<MaxCuts>& IntervalCost, int i, int j, int first,
                           int last) {
  Split best{kAboveEveryCost, 0};
  for (int k = first; k <= last; ++k) {
    const std::int32_t candidate = CheckedAdd(IntervalCost[i][k], IntervalCost[k][j]);
    if (candidate < best.cost) best = {candidate, k};
  }
  return best;
}

// The lowest best split of the piece (i, j) lies between the lowest best splits of the piece
// one point shorter on the right, (i, j - 1), and of the one one point shorter on the left,
// (i + 1, j). The cost of a piece, its length, grows with the piece and adds up exactly over
// neighbouring pieces, so the least costs obey the quadrangle inequality, and with it a split
// below the first bound always costs strictly more than the best, while the best split at or
// below the second bound costs no more than any split above it. The lowest best split of all
// splits is therefore the lowest best split of this range: the cost, the split and the order
// are those of trying every split, from about N squared candidates instead of N cubed / 6.
// Every candidate's sum is one that trying every split also makes.
template <int MaxCuts>
Split CheapestSplitBetweenNeighbours(const CostTable<MaxCuts>& IntervalCost,
                                     const PointTable<MaxCuts, std::uint8_t>& BestSplit, int i,
                                     int j) {
  const int first_inside = CheckedAdd(i, 1);
  const int last_inside = CheckedSubtract(j, 1);
  if (first_inside == last_inside) {
    return CheapestSplitInRange<MaxCuts>(IntervalCost, i, j, first_inside, last_inside);
  }
  const int first = BestSplit[i][last_inside];
  const int last = BestSplit[first_inside][j];
  assert(first_inside <= first && first <= last && last <= last_inside &&
         "the neighbouring pieces' best splits bound a range inside the piece");
  return CheapestSplitInRange<MaxCuts>(IntervalCost, i, j, first, last);
}

}  // namespace

void SolveCutCosts(const CutProblem& problem, CutSolution& solution) {
  assert(problem.CutCount <= kMaxCuts && "the reader admits at most 100 positions");
  std::array<std::int32_t, kPointSlots> points{};
  const int point_count = CheckedAdd(problem.CutCount, 2);
  std::copy_n(problem.StickPoints.begin(), point_count, points.begin());
  SolveStickPoints<kMaxCuts>(std::span(points).first(static_cast<std::size_t>(point_count)),
                             solution);
}

template <int MaxCuts>
void SolveStickPoints(std::span<const std::int32_t> points, CutSolutionFor<MaxCuts>& solution) {
  assert(points.size() >= 2 && points.size() <= MaxCuts + 2 && "the ends and at most MaxCuts");
  CostTable<MaxCuts> IntervalCost{};
  const int right_end = CheckedSubtract(static_cast<std::int32_t>(points.size()), 1);
  for (int i = 0; i < right_end; ++i) {
    const int next = CheckedAdd(i, 1);
    IntervalCost[i][next] = 0;
    solution.BestSplit[i][next] = 0;
  }
  // By increasing number of points d, so both parts of every split are finished before use.
  for (int d = 2; d <= right_end; ++d) {
    const int last_start = CheckedSubtract(right_end, d);
    for (int i = 0; i <= last_start; ++i) {
      const int j = CheckedAdd(i, d);
      const Split best =
          CheapestSplitBetweenNeighbours<MaxCuts>(IntervalCost, solution.BestSplit, i, j);
      // The first cut costs the whole piece, whichever cut it is.
      IntervalCost[i][j] = CheckedSubtract(CheckedAdd(points[j], best.cost), points[i]);
      solution.BestSplit[i][j] = static_cast<std::uint8_t>(best.point);
    }
  }
  solution.LeastCost = IntervalCost[0][right_end];
}

template <int MaxCuts>
void ListCutOrder(const CutSolutionFor<MaxCuts>& solution, std::uint8_t a, std::uint8_t b,
                  CutOrderFor<MaxCuts>& order) {
  if (b <= CheckedAdd(a, 1)) return;  // the piece holds no cut
  const std::uint8_t k = solution.BestSplit[a][b];
  assert(a < k && k < b && "a piece's first cut lies inside it");
  assert(order.length < MaxCuts && "every cut is listed once");
  order.cuts[order.length] = k;
  order.length = static_cast<std::uint8_t>(CheckedAdd(order.length, 1));
  ListCutOrder<MaxCuts>(solution, a, k, order);
  ListCutOrder<MaxCuts>(solution, k, b, order);
}

template void SolveStickPoints<kMaxCuts>(std::span<const std::int32_t>, CutSolution&);
template void SolveStickPoints<kMaxGradedCuts>(std::span<const std::int32_t>, GradedCutSolution&);
template void ListCutOrder<kMaxCuts>(const CutSolution&, std::uint8_t, std::uint8_t, CutOrder&);
template void ListCutOrder<kMaxGradedCuts>(const GradedCutSolution&, std::uint8_t, std::uint8_t,
                                           GradedCutOrder&);

}  // namespace solver
