// A correct RUX contestant: dynamic programming over the pieces between two cut points, then the
// cuts listed in an order that attains the least cost (the best first cut of the whole stick,
// then, recursively, those of its two parts).
#include <algorithm>
#include <fstream>
#include <limits>
#include <vector>

namespace {

using Table = std::vector<std::vector<long long>>;

void ListCuts(const std::vector<std::vector<std::size_t>>& best,
              const std::vector<long long>& points, std::size_t i, std::size_t j,
              std::ofstream& out) {
  if (j <= i + 1) return;
  const std::size_t k = best[i][j];
  out << points[k] << ' ';
  ListCuts(best, points, i, k, out);
  ListCuts(best, points, k, j, out);
}

}  // namespace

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

  // cost[i][j]: least cost of making every cut strictly between points i and j; best[i][j]: the
  // first of them in an order that attains it.
  const std::size_t size = points.size();
  Table cost(size, std::vector<long long>(size, 0));
  std::vector<std::vector<std::size_t>> best(size, std::vector<std::size_t>(size, 0));
  for (std::size_t span = 2; span < size; ++span) {
    for (std::size_t i = 0; i + span < size; ++i) {
      const std::size_t j = i + span;
      long long least = std::numeric_limits<long long>::max();
      for (std::size_t k = i + 1; k < j; ++k) {
        if (cost[i][k] + cost[k][j] < least) {
          least = cost[i][k] + cost[k][j];
          best[i][j] = k;
        }
      }
      cost[i][j] = least + points[j] - points[i];
    }
  }

  std::ofstream out("rux.ki", std::ios::binary);
  out << cost[0][size - 1] << "\r\n";
  ListCuts(best, points, 0, size - 1, out);
  out << "\r\n";
  return 0;
}
