// The least total cost of cutting a stick at all its positions, where a cut costs the length of
// the piece it cuts, by dynamic programming over the pieces between two points of the stick; and
// one order of cuts that attains it. Among equal candidates the lowest split wins.
#pragma once

#include <array>
#include <cstdint>

#include "solver/cut_problem.h"

namespace solver {

using SplitTable = std::array<std::array<std::uint8_t, kPointSlots>, kPointSlots>;

struct CutSolution {
  /// Entry [i][j], i below j: the point index of the first cut of the piece between points i
  /// and j in a least-cost order; 0 for a piece with no cut.
  SplitTable BestSplit{};
  std::int32_t LeastCost = 0;
};

/// The cuts in the order in which they are made, as point indices.
struct CutOrder {
  std::array<std::uint8_t, kMaxCuts> cuts{};
  std::uint8_t length = 0;
};

/// Fills `solution` for a problem whose points strictly increase. Every addition and subtraction
/// is checked for overflow (code 215); within the problem's limits none fires.
void SolveCutCosts(const CutProblem& problem, CutSolution& solution);

/// Appends the cuts of the piece between points a and b to `order`: its first cut, then those of
/// its left part, then those of its right part. (0, N + 1) lists every cut exactly once.
void ListCutOrder(const CutSolution& solution, std::uint8_t a, std::uint8_t b, CutOrder& order);

}  // namespace solver
