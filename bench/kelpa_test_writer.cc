#include "bench/kelpa_test_writer.h"

#include <cassert>
#include <charconv>

namespace bench {
namespace {

constexpr int kGoal = kKelpaVertices;
constexpr int kLastOfGroupOne = kKelpaVertices - 1;
/// The lowest vertex that has an edge to the goal.
constexpr int kGoalNeighbour = kGoal - kEdgeSpan;
constexpr std::size_t kChunkBytes = 64 * 1024;

// splitmix64: the same sequence on every machine and library, unlike the standard distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_;
};

void AppendNumber(std::string& text, long long value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, result.ptr);
}

// A step of 1..64 either way that stays inside group 1. The range is far wider than two spans,
// so when one direction leaves it the other does not.
int RandomStep(Random& random, int vertex) {
  const std::uint64_t bits = random.Next();
  const int distance = 1 + static_cast<int>(bits % kEdgeSpan);
  const bool upwards = ((bits >> 32) & 1) != 0;
  int next = upwards ? vertex + distance : vertex - distance;
  if (next < 1 || next > kLastOfGroupOne) next = upwards ? vertex - distance : vertex + distance;
  return next;
}

// Towards the goal's neighbours in steps of 64, then back and forth between 998 and 999 until
// only the step onto the goal is left.
int TailStep(int vertex) {
  if (vertex < kGoalNeighbour) return vertex + kEdgeSpan;
  return vertex == kLastOfGroupOne ? kLastOfGroupOne - 1 : kLastOfGroupOne;
}

}  // namespace

std::string KelpaTestInput() {
  std::string text;
  AppendNumber(text, kKelpaVertices);
  text += " 2\r\n";
  for (int vertex = 1; vertex <= kLastOfGroupOne; ++vertex) {
    AppendNumber(text, vertex);
    text += ' ';
  }
  text += "0\r\n";
  AppendNumber(text, kGoal);
  text += " 0\r\n";
  AppendNumber(text, kKelpaEdges);
  text += "\r\n";
  for (int a = 1; a <= kKelpaVertices; ++a) {
    for (int b = a + 1; b <= a + kEdgeSpan && b <= kKelpaVertices; ++b) {
      AppendNumber(text, a);
      text += ' ';
      AppendNumber(text, b);
      text += "\r\n";
    }
  }
  text += "1 ";
  AppendNumber(text, kGoal);
  text += "\r\n";
  return text;
}

std::string KelpaJuryAnswer() { return std::to_string(kKelpaChanges) + "\r\n"; }

std::int64_t WriteKelpaAnswer(std::ostream& out, std::int64_t path_vertices, std::uint64_t seed) {
  assert(path_vertices >= kShortestKelpaPath && "no shorter path reaches the goal");
  Random random(seed);
  std::string chunk = KelpaJuryAnswer() + "1";
  std::int64_t written = 0;
  int vertex = 1;
  // The tail needs at most 15 steps to reach the goal's neighbours and one onto the goal.
  const std::int64_t random_vertices = path_vertices - (kShortestKelpaPath - 1);
  for (std::int64_t count = 2; count <= path_vertices; ++count) {
    if (count == path_vertices) {
      vertex = kGoal;
    } else if (count <= random_vertices) {
      vertex = RandomStep(random, vertex);
    } else {
      vertex = TailStep(vertex);
    }
    chunk += ' ';
    AppendNumber(chunk, vertex);
    if (chunk.size() >= kChunkBytes) {
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      written += static_cast<std::int64_t>(chunk.size());
      chunk.clear();
    }
  }
  chunk += "\r\n";
  out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  return written + static_cast<std::int64_t>(chunk.size());
}

}  // namespace bench
