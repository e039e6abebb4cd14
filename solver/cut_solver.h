// The least total cost of cutting a stick at all its positions, where a cut costs the length of
// the piece it cuts, by dynamic programming over the pieces between two points of the stick; and
// one order of cuts that attains it. Among equal candidates the lowest split wins.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "solver/cut_problem.h"

namespace solver {

/// A table indexed by point index, for sticks of at most MaxCuts cuts.
template <int MaxCuts, typename Entry>
using PointTable = std::array<std::array<Entry, MaxCuts + 2>, MaxCuts + 2>;

template <int MaxCuts>
struct CutSolutionFor {
  /// Entry [i][j], i below j: the point index of the first cut of the piece between points i
  /// and j in a least-cost order; 0 for a piece with no cut.
  PointTable<MaxCuts, std::uint8_t> BestSplit{};
  std::int32_t LeastCost = 0;
};

/// The cuts in the order in which they are made, as point indices.
template <int MaxCuts>
struct CutOrderFor {
  std::array<std::uint8_t, MaxCuts> cuts{};
  std::uint8_t length = 0;
};

using SplitTable = PointTable<kMaxCuts, std::uint8_t>;
using CutSolution = CutSolutionFor<kMaxCuts>;
using CutOrder = CutOrderFor<kMaxCuts>;

/// The most positions a grader takes: a jury's test above the solver's own limit is solved with
/// the same recurrence when a test set is checked.
inline constexpr int kMaxGradedCuts = 199;
using GradedCutSolution = CutSolutionFor<kMaxGradedCuts>;
using GradedCutOrder = CutOrderFor<kMaxGradedCuts>;

/// Fills `solution` for a problem whose points strictly increase. Every addition and subtraction
/// is checked for overflow (code 215); within the problem's limits none fires.
void SolveCutCosts(const CutProblem& problem, CutSolution& solution);

/// The same for the points 0, the positions in strictly increasing order and L, at most
/// MaxCuts + 2 of them.
template <int MaxCuts>
void SolveStickPoints(std::span<const std::int32_t> points, CutSolutionFor<MaxCuts>& solution);

/// Appends the cuts of the piece between points a and b to `order`: its first cut, then those of
/// its left part, then those of its right part. (0, N + 1) lists every cut exactly once.
template <int MaxCuts>
void ListCutOrder(const CutSolutionFor<MaxCuts>& solution, std::uint8_t a, std::uint8_t b,
                  CutOrderFor<MaxCuts>& order);

}  // namespace solver
