// The realistic contest as contest_runner judges it: every kind of contestant earns what its
// programs deserve (the correct ones all they can, the others nothing) and each test ends as its
// kind makes it end; and the floor that the tests' durations set.
#include "bench/realistic_contest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "bench/run_records.h"
#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

std::string StatusOf(const fs::path& path) {
  const std::optional<run_record::RunRecord> record = ReadRunRecord(path);
  return record ? std::string(run_record::StatusWord(record->status)) : "";
}

TEST(RealisticContest, EachKindEarnsWhatItDeservesAndEndsAsItShould) {
  const kit_testing::ScratchDirectory scratch;
  // Ten contestants hold every kind at least once; three tenths of a second keep the sleepers short
  // and let the memory taker reach its limit first.
  RealisticShape shape;
  shape.contestants = 10;
  shape.tests = 2;
  shape.limit = 3;
  // A memory taker reaches a small limit soon, well within its wall-clock limit on a busy machine.
  shape.memory = 64;
  const fs::path bin = KIT_BIN_DIR;
  const fs::path contest = MakeRealisticContest(bin, fs::canonical(bin / ".." / "example_contest"),
                                                fs::current_path() / "realistic", shape);
  const Judging judging = Judge(bin / "contest_runner", contest, 4);
  const fs::path folder = contest.parent_path();
  ASSERT_TRUE(judging.ran);
  if (judging.status == 69) GTEST_SKIP() << "no box can be made on this machine";
  ASSERT_EQ(judging.status, 0) << kit_testing::ReadBytes(folder / "judging.err");
  EXPECT_EQ(kit_testing::ReadBytes(folder / "results" / "standings.csv"),
            RealisticStandingsCsv(shape));

  const std::map<Kind, std::string> ends = {{Kind::kCorrect, "ok"},
                                            {Kind::kSpin, "time-limit"},
                                            {Kind::kSleep, "wall-limit"},
                                            {Kind::kMemory, "memory-limit"},
                                            {Kind::kCrash, "signal"}};
  std::map<Kind, int> seen;
  for (int n = 0; n < shape.contestants; ++n) {
    for (int task = 0; task < 2; ++task) {
      const Kind kind = KindOf(n, task);
      ++seen[kind];
      const auto end = ends.find(kind);
      if (end == ends.end()) continue;
      char name[16];
      std::snprintf(name, sizeof name, "c%03d", n);
      const std::string task_name = task == 0 ? "KELPA" : "RUX";
      const fs::path record = folder / "results" / name / task_name / (task_name + "1.RUN");
      EXPECT_EQ(StatusOf(record), end->second) << name << " " << task_name;
    }
  }
  EXPECT_EQ(seen.size(), 6u) << "every kind of contestant takes part";
  EXPECT_EQ(TestDurations(folder / "results", shape).size(), 40u);
}

TEST(RealisticContest, TheFloorIsTheDurationsOverTheSlotsOrTheLongestTest) {
  const struct {
    std::vector<double> durations;
    int slots;
    double floor;
  } cases[] = {
      {{1, 1, 1, 1}, 2, 2},     // spread over the slots
      {{4, 1, 1}, 3, 4},        // the longest test is longer than the spread
      {{}, 3, 0},               // nothing to judge
      {{0.5, 0.5, 2.0}, 1, 3},  // one slot takes them one after another
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(JudgingFloor(c.durations, c.slots), c.floor) << c.slots;
  }
}

}  // namespace
}  // namespace bench
