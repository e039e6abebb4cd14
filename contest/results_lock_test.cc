// The claims of runs on one results folder: a pair's name keeps to one line whatever bytes the
// contestant's name holds; a live claim on a pair of this run stops it, naming the holder, one
// that shares no pair does not, and one whose run is gone is removed.
#include "contest/results_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

Contest TwoTasks(const fs::path& root) {
  Contest contest;
  contest.results = root / "results";
  for (const char* name : {"KELPA", "RUX"}) {
    TaskSpec task;
    task.name = name;
    contest.tasks.push_back(task);
  }
  return contest;
}

TEST(ResultsLockTest, APairsNameKeepsToOneLineAndReadsBack) {
  const Contest contest = TwoTasks("/nowhere");
  const struct {
    const char* contestant;
    int task;
    const char* claimed;
  } rows[] = {
      {"anna", 0, "anna/KELPA"},
      {"B\xe1lint", 1, "B\xe1lint/RUX"},  // not UTF-8: kept as it is
      {"two\nlines", 0, "two%0Alines/KELPA"},
      {"100%\r", 1, "100%25%0D/RUX"},
      {"pair anna", 0, "pair anna/KELPA"},
  };
  std::vector<std::string> claimed;
  for (const auto& row : rows) {
    const Pair pair{row.contestant, row.task, {}, {}};
    EXPECT_EQ(ClaimedPair(contest, pair), row.claimed) << row.claimed;
    claimed.push_back(ClaimedPair(contest, pair));
  }
  EXPECT_EQ(PairsOfClaim(ClaimText("4242 contest_runner on host m1", "shard 0/2", claimed)),
            claimed);
  EXPECT_TRUE(PairsOfClaim("4242 contest_runner on host m1\ncovers the whole contest").empty());
}

TEST(ResultsLockTest, ALiveClaimOnAPairOfThisRunStopsItAndAStaleOneIsRemoved) {
  const kit_testing::ScratchDirectory scratch;
  const Contest contest = TwoTasks(scratch.path());
  fs::create_directories(contest.results);
  const Pair anna{"anna", 0, {}, {}};
  const Pair bela{"bela", 1, {}, {}};
  const fs::path stale = contest.results / ".lock-m2-17";
  kit_testing::WriteBytes(stale, "17 contest_runner on host m2\ncovers shard 1/2\npair bela/RUX\n");
  // Another run's claim, held: a lock of its own on the file, as a run of another process has.
  const fs::path live = contest.results / ".lock-m1-4242";
  const process::LockAttempt held = process::TryMachineLock(
      live.string(), ClaimText("contest_runner on host m1", "shard 0/2", {"anna/KELPA"}));
  ASSERT_TRUE(held.lock);
  try {
    const ResultsLock lock(contest, {&anna, &bela}, "the whole contest");
    ADD_FAILURE() << "the run went on beside a claim of its pair";
  } catch (const ContestError& error) {
    EXPECT_EQ(error.status(), exit_status::kBusy);
    EXPECT_EQ(std::string(error.what()),
              live.string() + ": the results of anna KELPA are in use by contest_runner on host "
                              "m1, process " +
                  std::to_string(::getpid()) +
                  " (shard 0/2); this run stops so as not to mix with it (try again when it ends)");
  }
  EXPECT_TRUE(fs::exists(live));
  {
    const ResultsLock lock(contest, {&bela}, "--only bela");
    EXPECT_FALSE(fs::exists(stale)) << "the claim of a run that is gone stays";
    std::size_t claims = 0;
    for (const auto& entry : fs::directory_iterator(contest.results)) {
      claims += entry.path().filename().string().starts_with(".lock-") ? 1 : 0;
    }
    EXPECT_EQ(claims, 2u) << "the live claim and this run's";
  }
  EXPECT_TRUE(fs::exists(live));
}

}  // namespace
}  // namespace contest
