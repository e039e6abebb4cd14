// A faulty RUX contestant: its least cost is right (dynamic programming over the pieces between
// two cut points), but it writes the cuts from left to right instead of in an order that attains
// that cost. Only tests where cutting from the left happens to be optimal earn the second point.
#include <fstream>

#include "rux_common.h"

int main() {
  const std::vector<long long> points = contestant::ReadStickPoints();
  const contestant::PieceCosts pieces = contestant::SolvePieces(points);
  std::ofstream out("rux.ki", std::ios::binary);
  out << pieces.cost[0][points.size() - 1] << "\r\n";
  for (std::size_t k = 1; k + 1 < points.size(); ++k) out << points[k] << ' ';
  out << "\r\n";
  return 0;
}
