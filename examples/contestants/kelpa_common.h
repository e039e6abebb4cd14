// What the KELPA contestants here share: reading the test from "kelpa.be", a least-changes
// search, and writing the answer to "kelpa.ki" (the count, CR LF, the path on one line, CR LF;
// -1 and CR LF alone when no path exists). Each contestant's own mistake is in its main file.
#pragma once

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
