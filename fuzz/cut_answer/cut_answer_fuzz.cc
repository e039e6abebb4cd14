// The RUX checker on a few fixed sticks with an arbitrary contestant answer, against a plain
// replay of the rules: a cut must be a position not yet cut and costs the piece between its
// nearest cuts on either side. The same console line, the same points, the answer read exactly
// up to its last cut, no fatal stop and no error left pending.
//
// Input: byte 0 picks the stick (bits 0-2, modulo the number of sticks), the jury's cost (bits
// 3-4: the least cost, the least cost, one more, one less) and how the host cuts reads (bits
// 5-7, see ReadChunkOf); the rest is the contestant's answer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "cut/cut_checker.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_setup.h"
#include "fuzz/support/graded_answer.h"
#include "fuzz/support/reference_reader.h"

namespace {

struct Stick {
  std::int32_t length;
  std::vector<std::int32_t> positions;  // in the order of the test input
};

// Positions 1..199 of a stick of 200 in a scrambled order: 73 is prime to 200.
std::vector<std::int32_t> Scrambled199() {
  std::vector<std::int32_t> positions;
  for (std::int32_t i = 1; i <= 199; ++i) positions.push_back(i * 73 % 200);
  return positions;
}

const std::vector<Stick>& Sticks() {
  static const std::vector<Stick> sticks = {
      {10, {7, 2, 4}},
      {100, {25, 50, 75}},
      {5, {}},
      {200, Scrambled199()},
      // Every order costs more than 32 bits hold: a sum that wrapped could meet the jury's cost.
      {2'000'000'000, {1'500'000'000, 500'000'000, 1'000'000'000}},
  };
  return sticks;
}

constexpr std::int32_t kCostChanges[] = {0, 0, 1, -1};
constexpr int kCostChoices = 4;

// The least cost by the plain recurrence over pieces between two sorted points, in 64 bits.
std::int64_t LeastCost(const Stick& stick) {
  std::vector<std::int64_t> points(stick.positions.begin(), stick.positions.end());
  points.push_back(0);
  points.push_back(stick.length);
  std::sort(points.begin(), points.end());
  const std::size_t n = points.size();
  std::vector<std::vector<std::int64_t>> cost(n, std::vector<std::int64_t>(n, 0));
  for (std::size_t width = 2; width < n; ++width) {
    for (std::size_t i = 0; i + width < n; ++i) {
      const std::size_t j = i + width;
      std::int64_t best = INT64_MAX;
      for (std::size_t k = i + 1; k < j; ++k) best = std::min(best, cost[i][k] + cost[k][j]);
      cost[i][j] = best + points[j] - points[i];
    }
  }
  return cost[0][n - 1];
}

// The jury's file holds a 32-bit number: a cost above that range is written wrapped.
std::int32_t JuryCostOf(std::int64_t least_cost, int choice) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(least_cost + kCostChanges[choice]));
}

std::string TestPrefix(std::size_t stick, int choice) {
  return "jury" + std::to_string(stick) + std::to_string(choice) + "\\";
}

struct Verdict {
  std::string console;
  int first_point = 0;
  int second_point = 0;
};

Verdict ReplayByTheRules(fuzzing::ReferenceReader& answer, const Stick& stick,
                         std::int32_t jury_cost) {
  Verdict verdict;
  const std::int32_t claimed = answer.ReadNumber();
  if (answer.TakeIoError() != 0 || claimed != jury_cost) return verdict;
  if (!answer.SeekLineEnd()) return verdict;
  answer.SkipLine();
  verdict.first_point = 1;

  std::vector<std::int32_t> cuts;
  for (std::size_t i = 0; i < stick.positions.size(); ++i) {
    cuts.push_back(answer.ReadNumber());
    if (answer.TakeIoError() != 0) return verdict;
  }
  std::multiset<std::int32_t> unused(stick.positions.begin(), stick.positions.end());
  std::set<std::int64_t> cut_points = {0, stick.length};
  std::int64_t total = 0;
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    const std::int32_t c = cuts[i];
    const auto position = unused.find(c);
    if (position == unused.end()) {
      // A used position holds 0 in the checker's table, and 0 lies inside no piece.
      const bool some_cut_made = cut_points.size() > 2;
      verdict.console = c == 0 && some_cut_made ? "nem benne " + std::to_string(i + 1) + " 0\r\n"
                                                : std::string("<>\r\n");
      return verdict;
    }
    unused.erase(position);
    const auto right = cut_points.upper_bound(c);
    total += *right - *std::prev(right);
    cut_points.insert(c);
  }
  if (total == jury_cost) {
    verdict.second_point = 1;
  } else {
    verdict.console = "Vt<>EN\r\n";
  }
  return verdict;
}

kit_testing::MemoryHost* host = nullptr;
constexpr const char* kAnswerName = "RUX1.KI";
// Filled once: the least cost of 199 positions takes a million steps.
std::vector<std::int64_t>* least_costs = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  host = &fuzzing::SetUpFuzzTarget();
  least_costs = new std::vector<std::int64_t>;
  for (std::size_t s = 0; s < Sticks().size(); ++s) {
    const Stick& stick = Sticks()[s];
    least_costs->push_back(LeastCost(stick));
    std::string input =
        std::to_string(stick.length) + "\r\n" + std::to_string(stick.positions.size()) + "\r\n";
    for (const std::int32_t position : stick.positions) input += std::to_string(position) + " ";
    input += "\r\n";
    for (int choice = 0; choice < kCostChoices; ++choice) {
      host->AddFile(TestPrefix(s, choice) + "RUX1.BE", input);
      host->AddFile(TestPrefix(s, choice) + "RUX1.KI",
                    std::to_string(JuryCostOf(least_costs->back(), choice)) + "\r\n");
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t stick_index = (data[0] & 7U) % Sticks().size();
  const int choice = (data[0] >> 3) & 3;
  const Stick& stick = Sticks()[stick_index];
  const std::string answer(reinterpret_cast<const char*>(data + 1), size - 1);
  host->AddFile(kAnswerName, answer);
  host->SetReadChunk(fuzzing::ReadChunkOf(static_cast<std::uint8_t>(data[0] >> 5)));

  const fuzzing::GradedAnswer graded = fuzzing::GradeAnswer(
      cut::CheckCutAnswer, TestPrefix(stick_index, choice), kAnswerName, "RUX1.KI");
  host->SetReadChunk(0);

  fuzzing::ReferenceReader reference(answer);
  const Verdict expected =
      ReplayByTheRules(reference, stick, JuryCostOf((*least_costs)[stick_index], choice));
  const std::string console = host->TakeConsole();
  fuzzing::RequireEqual(console, expected.console, "console line");
  // Checked again with a sink for its reasons, which must change nothing and name every lost
  // point.
  host->SetReadChunk(fuzzing::ReadChunkOf(static_cast<std::uint8_t>(data[0] >> 5)));
  fuzzing::RequireSameWithReasons(
      cut::CheckCutAnswer, TestPrefix(stick_index, choice), kAnswerName, "RUX1.KI", graded, console,
      [] { return host->TakeConsole(); }, answer, 2);
  host->SetReadChunk(0);
  fuzzing::RequireEqual(graded.points.first, expected.first_point, "first point");
  fuzzing::RequireEqual(graded.points.second, expected.second_point, "second point");
  fuzzing::RequireEqual(graded.unread, reference.Rest(), "answer left unread");
  return 0;
}
