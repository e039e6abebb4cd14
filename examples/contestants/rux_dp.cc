// A correct RUX contestant: the least cost, then the cuts in an order that attains it (the best
// first cut of the whole stick, then, recursively, those of its two parts).
#include <fstream>

#include "rux_common.h"

namespace {

void ListCuts(const contestant::PieceCosts& pieces, const std::vector<long long>& points,
              std::size_t i, std::size_t j, std::ofstream& out) {
  if (j <= i + 1) return;
  const std::size_t k = pieces.best[i][j];
  out << points[k] << ' ';
  ListCuts(pieces, points, i, k, out);
  ListCuts(pieces, points, k, j, out);
}

}  // namespace

int main() {
  const std::vector<long long> points = contestant::ReadStickPoints();
  const contestant::PieceCosts pieces = contestant::SolvePieces(points);
  std::ofstream out("rux.ki", std::ios::binary);
  out << pieces.cost[0][points.size() - 1] << "\r\n";
  ListCuts(pieces, points, 0, points.size() - 1, out);
  out << "\r\n";
  return 0;
}
