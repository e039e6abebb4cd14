// A faulty KELPA contestant: it measures the path by walking back from the goal before it writes
// anything, and never asks whether the goal was reached. With no path the walk never ends.
#include "kelpa_common.h"

int main() {
  const contestant::Graph graph = contestant::ReadGraph();
  const contestant::Search search = contestant::LeastChanges(graph);
  // The unreached goal's parent is 0, and 0's parent is 0 again.
  volatile int steps = 0;
  for (int v = graph.goal; v != graph.start; v = search.parent[static_cast<std::size_t>(v)]) {
    steps = steps + 1;
  }
  contestant::WriteAnswer(search.least_changes,
                          contestant::PathTo(search.parent, graph.start, graph.goal));
  return 0;
}
