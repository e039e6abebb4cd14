// The reference solution of task KELPA: a path from the start to the goal with the fewest group
// changes. Only vertices 1..N and their adjacency bits are used, as the checker walks them. Among
// the paths with the fewest changes the one with the fewest steps wins, and among those the one
// whose vertex sequence is least, so the answer is the same on every machine.
#pragma once

#include <cstdint>
#include <vector>

#include "route/graph_store.h"

namespace route_solver {

inline constexpr std::int32_t kNoPath = -1;

struct RouteAnswer {
  std::int32_t changes = kNoPath;   // the least number of group changes, kNoPath when none
  std::vector<std::uint16_t> path;  // S first, T last; empty when there is no path
};

/// A fatal stop with code 201 unless S and T both lie in 1..N: the jury's fault.
void CheckEnds(const route::GraphStore& graph);

/// The answer for a graph whose S and T lie in 1..N.
RouteAnswer SolveRoute(const route::GraphStore& graph);

}  // namespace route_solver
