// A large KELPA test for the benchmarks. 1000 vertices, every two vertices at most 64 apart
// joined by an edge; vertices 1..999 form group 1 and vertex 1000 alone group 2; start 1, goal
// 1000, so the least number of group changes is 1. The contestant's answer is a random walk
// inside group 1 that ends by stepping onto the goal: a valid path with the right count.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace bench {

inline constexpr int kKelpaVertices = 1000;
/// Vertices a and b are joined when 1 <= |a - b| <= kEdgeSpan.
inline constexpr int kEdgeSpan = 64;
/// 936 vertices have 64 higher neighbours, vertex 936 + k has 63 - k: 64 * 936 + 63 * 64 / 2.
inline constexpr int kKelpaEdges =
    kEdgeSpan * (kKelpaVertices - kEdgeSpan) + (kEdgeSpan - 1) * kEdgeSpan / 2;
static_assert(kKelpaEdges <= 65535, "the edge count is read as a 16-bit number");
inline constexpr int kKelpaChanges = 1;
/// The shortest such path: 1, 65, ..., 961 (15 steps of 64 reach the goal's neighbours), 1000.
inline constexpr std::int64_t kShortestKelpaPath = 1 + 15 + 1;

/// The test input "KELPA<n>.BE": N G, both group lists, M, the edges, S T; CR LF line ends.
std::string KelpaTestInput();

/// The jury's expected answer: the least number of group changes on its own line.
std::string KelpaJuryAnswer();

/// Writes the contestant's answer: the count on line 1 and a path of exactly `path_vertices`
/// (at least kShortestKelpaPath) on line 2, separated by single blanks.
/// The same seed gives the same bytes. Returns the number of bytes written.
std::int64_t WriteKelpaAnswer(std::ostream& out, std::int64_t path_vertices, std::uint64_t seed);

}  // namespace bench
