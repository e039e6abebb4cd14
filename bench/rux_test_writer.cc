/*
 * Makes stick-cutting tests together with their cheapest answers. SpreadCuts draws the positions;
 * PlanCuts adds both ends of the stick to them, fills tables for every piece and walks these to
 * list the cuts, and the two text functions write the result with CR LF line ends. The positions
 * must be increasing, since a piece's length is the difference of its end points. The work grows
 * with the cube of the number of points.
 */
#include "bench/rux_test_writer.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <set>

namespace bench {
namespace {

// The cheapest way to make the cuts of every piece between two points, pieces by increasing
// number of points, so both parts of a split are solved before the split is tried.
struct PieceTables {
  // Indexed [i][j] by end points with i < j; neighbouring points have no cut between them and keep
  // cost 0.
  std::vector<std::vector<std::int64_t>> cost;
  std::vector<std::vector<int>> first_cut;  // a point index; 0 for a piece without cuts
};

PieceTables SolvePieces(const std::vector<int>& points) {
  const int last = static_cast<int>(points.size()) - 1;
  PieceTables tables;
  tables.cost.assign(points.size(), std::vector<std::int64_t>(points.size(), 0));
  tables.first_cut.assign(points.size(), std::vector<int>(points.size(), 0));
  for (int span = 2; span <= last; ++span) {
    for (int i = 0; i + span <= last; ++i) {
      const int j = i + span;
      std::int64_t best = std::numeric_limits<std::int64_t>::max();
      for (int k = i + 1; k < j; ++k) {
        const std::int64_t candidate = tables.cost[i][k] + tables.cost[k][j];
        if (candidate < best) {  // strictly: the lowest k wins a tie
          best = candidate;
          tables.first_cut[i][j] = k;
        }
      }
      // The first cut costs the piece's whole length. For points 0 2 4 7 10 the best split of the
      // whole is at 4: 4 + 6 + 10 = 20.
      tables.cost[i][j] = best + points[j] - points[i];
    }
  }
  return tables;
}

// A piece's cut is listed before those of its two parts, the left part first.
void ListOrder(const PieceTables& tables, const std::vector<int>& points, int a, int b,
               std::vector<int>& order) {
  if (b <= a + 1) return;
  const int k = tables.first_cut[a][b];
  order.push_back(points[k]);
  ListOrder(tables, points, a, k, order);
  ListOrder(tables, points, k, b, order);
}

std::string JoinedLine(const std::vector<int>& values, bool blank_after_each) {
  std::string line;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0 && !blank_after_each) line += ' ';
    line += std::to_string(values[i]);
    if (blank_after_each) line += ' ';
  }
  return line + "\r\n";
}

}  // namespace

StickCuts SpreadCuts(int length, int count, std::uint64_t seed) {
  assert(count < length && "the positions must be distinct and inside the stick");
  std::set<int> chosen;
  std::uint64_t state = seed;
  // The set drops repeated draws and keeps the rest sorted, so the loop runs until `count`
  // different positions are in.
  while (static_cast<int>(chosen.size()) < count) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;  // Knuth's MMIX LCG
    // The remainder is 0..length - 2, so adding 1 keeps clear of both ends: 1..299 for a length of
    // 300.
    chosen.insert(1 + static_cast<int>((state >> 33) % static_cast<std::uint64_t>(length - 1)));
  }
  return {length, std::vector<int>(chosen.begin(), chosen.end())};
}

CutPlan PlanCuts(const StickCuts& stick) {
  std::vector<int> points{0};
  points.insert(points.end(), stick.positions.begin(), stick.positions.end());
  points.push_back(stick.length);
  const PieceTables tables = SolvePieces(points);
  CutPlan plan;
  plan.cost = tables.cost.front().back();
  ListOrder(tables, points, 0, static_cast<int>(points.size()) - 1, plan.order);
  return plan;
}

std::string RuxTestInput(const StickCuts& stick) {
  return std::to_string(stick.length) + "\r\n" + std::to_string(stick.positions.size()) + "\r\n" +
         JoinedLine(stick.positions, false);
}

std::string RuxAnswer(const CutPlan& plan) {
  return std::to_string(plan.cost) + "\r\n" + JoinedLine(plan.order, true);
}

}  // namespace bench
