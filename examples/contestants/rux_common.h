// What the RUX contestants here share: reading the test from "rux.be" into the sorted points of
// the stick (0, the cut positions, the length) and the least cost of every piece between two of
// them. Each contestant's own way of listing its cuts is in its main file.
#pragma once

#include <cstddef>
#include <vector>

namespace contestant {

/// Reads "rux.be": L, N, then N positions; returns 0, the positions sorted, and L.
std::vector<long long> ReadStickPoints();

struct PieceCosts {
  // cost[i][j]: the least cost of making every cut strictly between points i and j; best[i][j]:
  // the first of those cuts in an order that attains it (the lowest one among equals).
  std::vector<std::vector<long long>> cost;
  std::vector<std::vector<std::size_t>> best;
};

/// Dynamic programming over the pieces, shortest first: each cut costs its piece's length.
PieceCosts SolvePieces(const std::vector<long long>& points);

}  // namespace contestant
