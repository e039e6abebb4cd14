// Test support: a cut problem laid out as the reader leaves it, built from its length and its
// positions, for tests of the sorting and of the solver.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "solver/cut_problem.h"

namespace solver {

/// The problem with the positions in the given order between the stick's two ends.
inline CutProblem ProblemAsRead(std::int16_t length, const std::vector<std::int16_t>& positions) {
  CutProblem problem;
  problem.Length = length;
  problem.CutCount = static_cast<std::uint8_t>(positions.size());
  std::copy(positions.begin(), positions.end(), problem.StickPoints.begin() + 1);
  problem.StickPoints[positions.size() + 1] = length;
  return problem;
}

}  // namespace solver
