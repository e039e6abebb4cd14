// anna's RUX, in C++: correct. Dynamic programming over the pieces between two cut points gives
// the least cost; the cuts are listed in an order that attains it (the best first cut of the whole
// stick, then, recursively, those of its two parts).
#include <algorithm>
#include <cstddef>
#include <fstream>
#include <limits>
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
