// A faulty KELPA contestant: it finds the path with the fewest steps, not the fewest group
// changes, and states the changes along that path. Its count is wrong wherever a longer path
// changes groups less often.
#include <queue>

#include "kelpa_common.h"

int main() {
  const contestant::Graph graph = contestant::ReadGraph();
  const auto in_graph = [&](int v) { return v >= 1 && v <= graph.vertex_count; };
  if (graph.start == graph.goal) {
    contestant::WriteAnswer(0, {graph.start});
    return 0;
  }
  constexpr int kUnseen = -1;
  std::vector<int> parent(graph.group_of.size(), kUnseen);
  std::queue<int> queue;
  if (in_graph(graph.start)) {
    queue.push(graph.start);
    parent[static_cast<std::size_t>(graph.start)] = 0;
  }
  while (!queue.empty()) {
    const int u = queue.front();
    queue.pop();
    for (const int v : graph.neighbours[static_cast<std::size_t>(u)]) {
      if (parent[static_cast<std::size_t>(v)] != kUnseen) continue;
      parent[static_cast<std::size_t>(v)] = u;
      queue.push(v);
    }
  }
  if (!in_graph(graph.goal) || parent[static_cast<std::size_t>(graph.goal)] == kUnseen) {
    contestant::WriteAnswer(contestant::kNoPath, {});
    return 0;
  }
  const std::vector<int> path = contestant::PathTo(parent, graph.start, graph.goal);
  contestant::WriteAnswer(contestant::GroupChanges(graph, path), path);
  return 0;
}
