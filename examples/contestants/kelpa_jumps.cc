// A faulty KELPA contestant: its count is right, but it writes only the vertices where the path
// enters a new group, as if a group could be crossed in one step. Wherever two of those are not
// neighbours, the path has a missing edge.
#include "kelpa_common.h"

int main() {
  const contestant::Graph graph = contestant::ReadGraph();
  const contestant::Search search = contestant::LeastChanges(graph);
  if (search.least_changes == contestant::kNoPath) {
    contestant::WriteAnswer(contestant::kNoPath, {});
    return 0;
  }
  const std::vector<int> path = contestant::PathTo(search.parent, graph.start, graph.goal);
  std::vector<int> entries{path.front()};
  for (std::size_t i = 1; i < path.size(); ++i) {
    const auto group = [&](int v) { return graph.group_of[static_cast<std::size_t>(v)]; };
    if (group(path[i]) != group(path[i - 1])) entries.push_back(path[i]);
  }
  if (entries.back() != path.back()) entries.push_back(path.back());
  contestant::WriteAnswer(search.least_changes, entries);
  return 0;
}
