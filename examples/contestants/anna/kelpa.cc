// anna's KELPA, in C++: correct. A 0-1 breadth-first search finds the least number of group
// changes (a step inside a group costs 0, a step between groups 1), then the path that attains it.
#include <algorithm>
#include <deque>
#include <fstream>
#include <limits>
#include <vector>

namespace contestant {

struct Graph {
  int vertex_count = 0;
  std::vector<int> group_of;                 // by vertex 0..vertex_count; 0 when in no group
  std::vector<std::vector<int>> neighbours;  // only vertices 1..vertex_count
  int start = 0;
  int goal = 0;
};

inline constexpr int kNoPath = -1;

/// Reads "kelpa.be": N G, G group lists each ended by 0, M, M edges, S T.
Graph ReadGraph();

struct Search {
  int least_changes = kNoPath;  // from the start to the goal
  // The vertex before each reached one; 0 for the start and for the unreached.
  std::vector<int> parent;
};

/// 0-1 breadth-first search: a step inside a group costs 0, a step between groups 1, so a
/// vertex leaves the queue first with its least count.
Search LeastChanges(const Graph& graph);

/// The vertices from `start` to `goal` along `parent` links.
std::vector<int> PathTo(const std::vector<int>& parent, int start, int goal);

/// Group changes along `path`.
int GroupChanges(const Graph& graph, const std::vector<int>& path);

/// Writes "kelpa.ki"; with kNoPath no path line is written.
void WriteAnswer(int changes, const std::vector<int>& path);

}  // namespace contestant

namespace contestant {
namespace {

std::size_t At(int vertex) { return static_cast<std::size_t>(vertex); }

bool InGraph(const Graph& graph, int vertex) { return vertex >= 1 && vertex <= graph.vertex_count; }

}  // namespace

Graph ReadGraph() {
  std::ifstream in("kelpa.be", std::ios::binary);
  Graph graph;
  int group_count = 0;
  in >> graph.vertex_count >> group_count;
  graph.vertex_count = std::max(graph.vertex_count, 0);
  graph.group_of.assign(At(graph.vertex_count) + 1, 0);
  graph.neighbours.resize(graph.group_of.size());
  for (int group = 1; group <= group_count; ++group) {
    for (int v = 0; in >> v && v != 0;) {
      if (InGraph(graph, v)) graph.group_of[At(v)] = group;
    }
  }
  int edge_count = 0;
  in >> edge_count;
  for (int k = 0; k < edge_count; ++k) {
    int a = 0;
    int b = 0;
    in >> a >> b;
    if (!InGraph(graph, a) || !InGraph(graph, b)) continue;
    graph.neighbours[At(a)].push_back(b);
    graph.neighbours[At(b)].push_back(a);
  }
  in >> graph.start >> graph.goal;
  return graph;
}

Search LeastChanges(const Graph& graph) {
  Search search;
  search.parent.assign(graph.group_of.size(), 0);
  if (graph.start == graph.goal) {
    search.least_changes = 0;
    return search;
  }
  if (!InGraph(graph, graph.start) || !InGraph(graph, graph.goal)) return search;
  constexpr int kUnreached = std::numeric_limits<int>::max();
  std::vector<int> changes(graph.group_of.size(), kUnreached);
  std::deque<int> queue{graph.start};
  changes[At(graph.start)] = 0;
  while (!queue.empty()) {
    const int u = queue.front();
    queue.pop_front();
    for (const int v : graph.neighbours[At(u)]) {
      const int cost = graph.group_of[At(u)] == graph.group_of[At(v)] ? 0 : 1;
      if (changes[At(u)] + cost >= changes[At(v)]) continue;
      changes[At(v)] = changes[At(u)] + cost;
      search.parent[At(v)] = u;
      if (cost == 0) {
        queue.push_front(v);
      } else {
        queue.push_back(v);
      }
    }
  }
  if (changes[At(graph.goal)] != kUnreached) search.least_changes = changes[At(graph.goal)];
  return search;
}

std::vector<int> PathTo(const std::vector<int>& parent, int start, int goal) {
  std::vector<int> path;
  for (int v = goal; v != start; v = parent[At(v)]) path.push_back(v);
  path.push_back(start);
  std::reverse(path.begin(), path.end());
  return path;
}

int GroupChanges(const Graph& graph, const std::vector<int>& path) {
  int changes = 0;
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (graph.group_of[At(path[i])] != graph.group_of[At(path[i - 1])]) ++changes;
  }
  return changes;
}

void WriteAnswer(int changes, const std::vector<int>& path) {
  std::ofstream out("kelpa.ki", std::ios::binary);
  out << changes << "\r\n";
  if (changes == kNoPath) return;
  for (std::size_t i = 0; i < path.size(); ++i) out << (i == 0 ? "" : " ") << path[i];
  out << "\r\n";
}

}  // namespace contestant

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
