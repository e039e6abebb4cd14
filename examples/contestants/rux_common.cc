/*
 * Reads a stick's length and cut positions from a file, and finds the least total cost of making
 * every cut. ReadStickPoints must run first: SolvePieces relies on its sorted points, with both
 * ends included.
 */
#include "rux_common.h"

#include <algorithm>
#include <fstream>
#include <limits>

namespace contestant {

std::vector<long long> ReadStickPoints() {
  std::ifstream in("rux.be", std::ios::binary);
  long long length = 0;
  int count = 0;
  in >> length >> count;
  std::vector<long long> points{0};
  for (int i = 0; i < count; ++i) {
    long long position = 0;
    in >> position;
    points.push_back(position);
  }
  points.push_back(length);
  std::sort(points.begin(), points.end());
  return points;
}

PieceCosts SolvePieces(const std::vector<long long>& points) {
  const std::size_t size = points.size();
  PieceCosts pieces{std::vector<std::vector<long long>>(size, std::vector<long long>(size, 0)),
                    std::vector<std::vector<std::size_t>>(size, std::vector<std::size_t>(size, 0))};
  // Both parts of a piece span fewer points, so their costs are already final. Points 0, 2, 5, 10
  // give cost[0][2] = 5 and cost[1][3] = 8, so cost[0][3] = 5 + 10 = 15.
  for (std::size_t span = 2; span < size; ++span) {
    for (std::size_t i = 0; i + span < size; ++i) {
      const std::size_t j = i + span;
      long long least = std::numeric_limits<long long>::max();
      for (std::size_t k = i + 1; k < j; ++k) {
        if (pieces.cost[i][k] + pieces.cost[k][j] < least) {
          least = pieces.cost[i][k] + pieces.cost[k][j];
          pieces.best[i][j] = k;
        }
      }
      pieces.cost[i][j] = least + points[j] - points[i];
    }
  }
  return pieces;
}

}  // namespace contestant
