// A faulty RUX contestant: its least cost is right (dynamic programming over the pieces between
// two cut points), but it writes the cuts from left to right instead of in an order that attains
// that cost. Only tests where cutting from the left happens to be optimal earn the second point.
#include <algorithm>
#include <fstream>
#include <limits>
#include <vector>

int main() {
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

  // cost[i][j]: least cost of making every cut strictly between points i and j.
  const std::size_t size = points.size();
  std::vector<std::vector<long long>> cost(size, std::vector<long long>(size, 0));
  for (std::size_t span = 2; span < size; ++span) {
    for (std::size_t i = 0; i + span < size; ++i) {
      const std::size_t j = i + span;
      long long best = std::numeric_limits<long long>::max();
      for (std::size_t k = i + 1; k < j; ++k) best = std::min(best, cost[i][k] + cost[k][j]);
      cost[i][j] = best + points[j] - points[i];
    }
  }

  std::ofstream out("rux.ki", std::ios::binary);
  out << cost[0][size - 1] << "\r\n";
  for (std::size_t k = 1; k + 1 < size; ++k) out << points[k] << ' ';
  out << "\r\n";
  return 0;
}
