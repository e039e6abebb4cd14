// cut_solver's reading and solving of an arbitrary "rux.be", against a plain reading of its
// rules and the plain recurrence that tries every first cut of every piece: the same fatal stop
// (106, 201 where the rules raise them; "rux.ki" then neither made nor changed), or "rux.ki"
// byte for byte the least cost and the order of cuts that the lowest first cuts give, an order
// that replays on the stick to exactly that cost.
//
// Input: "rux.be", byte for byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_setup.h"
#include "fuzz/support/reference_reader.h"
#include "solver/cut_answer.h"
#include "solver/cut_problem.h"
#include "solver/cut_solver.h"
#include "testing/stop_capture.h"
#include "textio/fatal_stop.h"
#include "textio/io_error.h"

namespace {

constexpr textio::IoCode kRangeCheck = 201;
constexpr std::int32_t kMaxLength = 10000;
constexpr std::int32_t kMaxCountRead = 255;
constexpr std::int32_t kMaxPointIndex = 101;

struct Stop {
  textio::IoCode code;
};

void Within(std::int64_t value, std::int64_t low, std::int64_t high) {
  if (value < low || value > high) throw Stop{kRangeCheck};
}

void Check(const fuzzing::ReferenceReader& file) {
  if (file.pending() != 0) throw Stop{file.pending()};
}

// The stick's points as the rules read them: 0, the positions in increasing order, L.
std::vector<std::int64_t> ReadByTheRules(fuzzing::ReferenceReader& file) {
  const std::int32_t length = file.ReadNumber();
  // Before the pending code: a length that is no number reads as 0, out of range.
  Within(length, 1, kMaxLength);
  file.SkipLine();
  Check(file);
  const std::int32_t count = file.ReadNumber();
  Within(count, 0, kMaxCountRead);
  file.SkipLine();
  Check(file);
  std::vector<std::int64_t> points = {0};
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::int32_t position = file.ReadNumber();
    Within(position, 0, kMaxLength);
    Within(i, 0, kMaxPointIndex);
    points.push_back(position);
    Check(file);
  }
  Within(count + 1, 0, kMaxPointIndex);
  points.push_back(length);
  std::sort(points.begin() + 1, points.end() - 1);
  // Strictly increasing: every position inside the stick, no two alike.
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (points[i - 1] >= points[i]) throw Stop{kRangeCheck};
  }
  return points;
}

struct Plan {
  std::vector<std::vector<std::int64_t>> cost;
  std::vector<std::vector<std::size_t>> first_cut;
};

// Every first cut of every piece, in increasing order; strictly cheaper replaces, so the
// lowest of equal ones stays.
Plan PlanByTrying(const std::vector<std::int64_t>& points) {
  const std::size_t n = points.size();
  Plan plan{std::vector<std::vector<std::int64_t>>(n, std::vector<std::int64_t>(n, 0)),
            std::vector<std::vector<std::size_t>>(n, std::vector<std::size_t>(n, 0))};
  for (std::size_t width = 2; width < n; ++width) {
    for (std::size_t i = 0; i + width < n; ++i) {
      const std::size_t j = i + width;
      std::int64_t best = INT64_MAX;
      for (std::size_t k = i + 1; k < j; ++k) {
        const std::int64_t candidate = plan.cost[i][k] + plan.cost[k][j];
        if (candidate < best) {
          best = candidate;
          plan.first_cut[i][j] = k;
        }
      }
      plan.cost[i][j] = best + points[j] - points[i];
    }
  }
  return plan;
}

void ListOrder(const Plan& plan, std::size_t a, std::size_t b, std::vector<std::size_t>& order) {
  if (b <= a + 1) return;
  const std::size_t k = plan.first_cut[a][b];
  order.push_back(k);
  ListOrder(plan, a, k, order);
  ListOrder(plan, k, b, order);
}

// What the cuts in this order cost on the stick: each the piece between its nearest cuts.
std::int64_t ReplayCost(const std::vector<std::int64_t>& points,
                        const std::vector<std::size_t>& order) {
  std::set<std::int64_t> cut_points = {points.front(), points.back()};
  std::int64_t total = 0;
  for (const std::size_t k : order) {
    const auto right = cut_points.upper_bound(points[k]);
    total += *right - *std::prev(right);
    cut_points.insert(points[k]);
  }
  return total;
}

std::string ExpectedAnswer(const std::vector<std::int64_t>& points) {
  const Plan plan = PlanByTrying(points);
  std::vector<std::size_t> order;
  ListOrder(plan, 0, points.size() - 1, order);
  const std::int64_t least = plan.cost[0][points.size() - 1];
  fuzzing::RequireEqual(ReplayCost(points, order), least, "the plain plan's own replay");
  std::string answer = std::to_string(least) + "\r\n";
  for (const std::size_t k : order) answer += std::to_string(points[k]) + " ";
  return answer + "\r\n";
}

kit_testing::MemoryHost* host = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  host = &fuzzing::SetUpFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  host->AddFile(solver::kInputName, input);
  static_cast<void>(host->Remove(solver::kAnswerName));

  std::optional<textio::IoCode> stopped;
  const std::optional<textio::FatalStopped> stop = kit_testing::StopOf([] {
    // As main runs them.
    static solver::CutProblem problem;
    problem = {};
    solver::ReadCutInput(problem);
    static solver::CutSolution solution;
    solution = {};
    solver::SolveCutCosts(problem, solution);
    solver::WriteCutAnswer(problem, solution);
  });
  if (stop) {
    fuzzing::RequireReportForm(*stop);
    stopped = stop->code;
  }
  static_cast<void>(textio::TakeIoError());
  fuzzing::RequireEqual(host->TakeConsole(), "", "console");

  std::optional<textio::IoCode> expected_stop;
  std::vector<std::int64_t> points;
  fuzzing::ReferenceReader reference(input);
  try {
    points = ReadByTheRules(reference);
  } catch (const Stop& stop) {
    expected_stop = stop.code;
  }
  fuzzing::RequireEqual(stopped.value_or(0), expected_stop.value_or(0), "fatal stop code");
  const std::string* const written = host->FindFile(solver::kAnswerName);
  if (stopped) {
    fuzzing::Require(written == nullptr, "a stop made rux.ki");
    return 0;
  }
  fuzzing::Require(written != nullptr, "no rux.ki");
  fuzzing::RequireEqual(*written, ExpectedAnswer(points), "rux.ki");
  return 0;
}
