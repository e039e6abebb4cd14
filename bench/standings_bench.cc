// The standings rewritten as a pair of a large contest ends: ranking the results held in memory
// and writing standings.csv, standings.json and standings.html whole, for 200 contestants x 2
// tasks x 10 tests. Beside it, the pair's page and tests.csv. Compare with a pair's own runs
// (bench_contest: about 130 ms a pair, one after the other) to see the driver's share.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "contest/job_plan.h"
#include "published/pair_page.h"
#include "published/standings_writer.h"
#include "published/tests_csv.h"
#include "testing/scratch_directory.h"

namespace {

constexpr int kContestants = 200;
constexpr int kTests = 10;

contest::PairResult SomeResult(int seed) {
  contest::PairResult result;
  for (int n = 0; n < kTests; ++n) {
    const bool lost = (seed + n) % 3 == 0;
    result.tests.push_back({1, lost ? 0 : 1, "ok", 2 + n, true, 3300,
                            lost ? "no edge between 4 and 7 (line 2, column 9)" : ""});
  }
  return result;
}

struct LargeContest {
  kit_testing::ScratchDirectory scratch;
  contest::Contest contest;
  std::vector<std::string> names;
  std::vector<contest::Pair> pairs;

  LargeContest() {
    contest.name = "A large contest";
    contest.results = std::filesystem::path(scratch.path()) / "results";
    std::filesystem::create_directories(contest.results);
    for (const char* task : {"KELPA", "RUX"}) {
      contest::TaskSpec settings;
      settings.name = task;
      settings.count = kTests;
      settings.tests = std::filesystem::path(scratch.path()) / "tests";
      contest.tasks.push_back(settings);
    }
    for (int c = 0; c < kContestants; ++c) {
      char name[16];
      std::snprintf(name, sizeof name, "c%03d", c);
      names.push_back(name);
      for (int t = 0; t < 2; ++t) {
        const auto folder =
            contest.results / name / contest.tasks[static_cast<std::size_t>(t)].name;
        std::filesystem::create_directories(folder);
        pairs.push_back({name, t, folder, "../../../tests"});
      }
    }
  }
};

void BM_StandingsRewrite(benchmark::State& state) {
  LargeContest large;
  published::StandingsWriter writer(large.contest, large.names, large.pairs, true);
  for (std::size_t p = 0; p < large.pairs.size(); ++p) {
    writer.PairEnded(p, SomeResult(static_cast<int>(p)));
  }
  std::size_t pair = 0;
  for (auto _ : state) {
    writer.PairEnded(pair, SomeResult(static_cast<int>(pair) + 1));
    if (!writer.Write(true)) state.SkipWithError("cannot write the standings");
    pair = (pair + 1) % large.pairs.size();
  }
}
BENCHMARK(BM_StandingsRewrite)->Unit(benchmark::kMillisecond);

void BM_PairPageAndTestsCsv(benchmark::State& state) {
  LargeContest large;
  const contest::PairResult result = SomeResult(1);
  const std::vector<int> most(kTests, 2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(published::TestsCsv(result, kTests));
    benchmark::DoNotOptimize(published::PairPageHtml(large.contest, large.pairs[0], result, most));
  }
}
BENCHMARK(BM_PairPageAndTestsCsv)->Unit(benchmark::kMicrosecond);

}  // namespace
