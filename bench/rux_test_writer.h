// RUX tests for the benchmarks: a stick with cut positions spread over it, the least total cost
// and an order of cuts that attains it, found here by the same dynamic programme and the same
// tie rule (the lowest first cut among equal costs) as the reference solver.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct StickCuts {
  int length = 0;
  std::vector<int> positions;  // increasing, distinct, strictly between 0 and length
};

struct CutPlan {
  std::int64_t cost = 0;
  std::vector<int> order;  // the positions in the order of cutting
};

/// `count` distinct positions drawn at random from 1..length - 1, in increasing order.
StickCuts SpreadCuts(int length, int count, std::uint64_t seed);

/// The least total cost and the reference solver's order of cuts.
CutPlan PlanCuts(const StickCuts& stick);

/// The test input: L, N and the positions on three CR LF lines.
std::string RuxTestInput(const StickCuts& stick);

/// An answer as the reference solver writes it: the cost, CR LF, then every cut followed by one
/// blank, CR LF.
std::string RuxAnswer(const CutPlan& plan);

}  // namespace bench
