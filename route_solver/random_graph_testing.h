// Test support: small random KELPA tests as text, and the best answer found by trying every
// simple path, which is the best over all walks too (a walk that repeats a vertex has a
// shorter walk with no more changes).
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace route_solver {

struct SmallGraph {
  int vertices = 0;
  std::vector<int> group_of;  // index 1..N
  std::vector<std::pair<int, int>> edges;
  int start = 1;
  int goal = 1;
};

inline SmallGraph RandomGraph(std::mt19937& random) {
  SmallGraph graph;
  graph.vertices = std::uniform_int_distribution<int>(1, 7)(random);
  const int groups = std::uniform_int_distribution<int>(1, 3)(random);
  graph.group_of.assign(static_cast<std::size_t>(graph.vertices) + 1, 0);
  for (int v = 1; v <= graph.vertices; ++v) {
    graph.group_of[static_cast<std::size_t>(v)] =
        std::uniform_int_distribution<int>(1, groups)(random);
  }
  std::bernoulli_distribution has_edge(0.35);
  for (int a = 1; a <= graph.vertices; ++a) {
    for (int b = a + 1; b <= graph.vertices; ++b) {
      if (has_edge(random)) graph.edges.emplace_back(a, b);
    }
  }
  graph.start = std::uniform_int_distribution<int>(1, graph.vertices)(random);
  graph.goal = std::uniform_int_distribution<int>(1, graph.vertices)(random);
  return graph;
}

/// The test input: groups numbered 1..3 in file order, some perhaps empty.
inline std::string GraphTestText(const SmallGraph& graph) {
  std::string text = std::to_string(graph.vertices) + " 3\r\n";
  for (int group = 1; group <= 3; ++group) {
    for (int v = 1; v <= graph.vertices; ++v) {
      if (graph.group_of[static_cast<std::size_t>(v)] == group) text += std::to_string(v) + " ";
    }
    text += "0\r\n";
  }
  text += std::to_string(graph.edges.size()) + "\r\n";
  for (const auto& [a, b] : graph.edges) {
    text += std::to_string(a) + " " + std::to_string(b) + "\r\n";
  }
  return text + std::to_string(graph.start) + " " + std::to_string(graph.goal) + "\r\n";
}

struct BestPath {
  int changes = -1;
  std::vector<int> path;  // fewest changes, then fewest steps, then least sequence
};

inline void TryPaths(const SmallGraph& graph, std::vector<int>& path, int changes, BestPath& best) {
  const int at = path.back();
  if (at == graph.goal) {
    const auto key = [](int c, const std::vector<int>& p) { return std::make_pair(c, p.size()); };
    if (best.changes < 0 || key(changes, path) < key(best.changes, best.path) ||
        (key(changes, path) == key(best.changes, best.path) && path < best.path)) {
      best = {changes, path};
    }
    return;
  }
  for (const auto& [a, b] : graph.edges) {
    for (const auto& [from, to] : {std::make_pair(a, b), std::make_pair(b, a)}) {
      if (from != at) continue;
      bool visited = false;
      for (const int v : path) visited = visited || v == to;
      if (visited) continue;
      path.push_back(to);
      TryPaths(graph, path,
               changes + (graph.group_of[static_cast<std::size_t>(from)] !=
                                  graph.group_of[static_cast<std::size_t>(to)]
                              ? 1
                              : 0),
               best);
      path.pop_back();
    }
  }
}

inline BestPath BestPathByTryingAll(const SmallGraph& graph) {
  BestPath best;
  std::vector<int> path{graph.start};
  TryPaths(graph, path, 0, best);
  return best;
}

}  // namespace route_solver
