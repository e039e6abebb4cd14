#include "route_solver/route_search.h"

#include <cassert>
#include <limits>

#include "textio/fatal_stop.h"

namespace route_solver {
namespace {

// A step's weight orders paths by group changes first and by steps second: a path with the
// fewest changes and then the fewest steps visits no vertex twice, so it has fewer than
// MaxVertices steps, and a change outweighs every run of steps that such a path can hold.
constexpr std::int64_t kChangeWeight = route::MaxVertices;
constexpr std::int64_t kUnreached = std::numeric_limits<std::int64_t>::max();

bool Adjacent(const route::GraphStore& graph, unsigned a, unsigned b) {
  // Both bits lie in the area the reader cleared for vertices 1..N, and every edge sets both.
  return route::RowHasVertex(graph, a, b);
}

std::int64_t StepWeight(const route::GraphStore& graph, unsigned a, unsigned b) {
  return (graph.GroupOf[a] != graph.GroupOf[b] ? kChangeWeight : 0) + 1;
}

// The least weight from every vertex 1..N to `goal`. A step weighs the same both ways, so this
// is a search from the goal; N is at most 1000, so scanning the rows costs a million bit tests.
std::vector<std::int64_t> WeightsToGoal(const route::GraphStore& graph, unsigned goal) {
  const unsigned n = graph.VertexCount;
  std::vector<std::int64_t> weight(n + 1, kUnreached);
  std::vector<bool> done(n + 1, false);
  weight[goal] = 0;
  for (;;) {
    unsigned nearest = 0;
    for (unsigned v = 1; v <= n; ++v) {
      if (!done[v] && weight[v] != kUnreached && (nearest == 0 || weight[v] < weight[nearest])) {
        nearest = v;
      }
    }
    if (nearest == 0) return weight;
    done[nearest] = true;
    for (unsigned v = 1; v <= n; ++v) {
      if (done[v] || !Adjacent(graph, nearest, v)) continue;
      const std::int64_t through = weight[nearest] + StepWeight(graph, nearest, v);
      if (through < weight[v]) weight[v] = through;
    }
  }
}

}  // namespace

void CheckEnds(const route::GraphStore& graph) {
  // The test has been read and closed: the reason names it, and what it cannot be solved for.
  textio::RangeCheck("cannot solve the test kelpa.be: the start vertex", graph.StartVertex, 1,
                     graph.VertexCount);
  textio::RangeCheck("cannot solve the test kelpa.be: the goal vertex", graph.GoalVertex, 1,
                     graph.VertexCount);
}

RouteAnswer SolveRoute(const route::GraphStore& graph) {
  const unsigned start = graph.StartVertex;
  const unsigned goal = graph.GoalVertex;
  assert(start >= 1 && start <= graph.VertexCount && goal >= 1 && goal <= graph.VertexCount &&
         "the ends were checked");
  const std::vector<std::int64_t> weight = WeightsToGoal(graph, goal);
  RouteAnswer answer;
  if (weight[start] == kUnreached) return answer;
  answer.changes = static_cast<std::int32_t>(weight[start] / kChangeWeight);
  // Every step goes to the least neighbour that stays on a best path: every best path has the
  // same number of steps, so this gives the least vertex sequence among them.
  unsigned at = start;
  answer.path.push_back(static_cast<std::uint16_t>(at));
  while (at != goal) {
    unsigned next = 0;
    for (unsigned v = 1; v <= graph.VertexCount && next == 0; ++v) {
      if (Adjacent(graph, at, v) && weight[v] != kUnreached &&
          weight[v] + StepWeight(graph, at, v) == weight[at]) {
        next = v;
      }
    }
    assert(next != 0 && "a vertex on a best path has a neighbour one step nearer the goal");
    at = next;
    answer.path.push_back(static_cast<std::uint16_t>(at));
  }
  return answer;
}

}  // namespace route_solver
