// A correct KELPA contestant: the least number of group changes and a path that attains it.
#include "kelpa_common.h"

int main() {
  const contestant::Graph graph = contestant::ReadGraph();
  const contestant::Search search = contestant::LeastChanges(graph);
  if (search.least_changes == contestant::kNoPath) {
    contestant::WriteAnswer(contestant::kNoPath, {});
  } else {
    contestant::WriteAnswer(search.least_changes,
                            contestant::PathTo(search.parent, graph.start, graph.goal));
  }
  return 0;
}
