// Planning the pairs: the shards split the contestants for good, and a path the graders would cut
// stops the contest before anything runs.
#include "contest/job_plan.h"

#include <gtest/gtest.h>

#include "testing/scratch_directory.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

// Only the tests folder is made on disk. The contestants' and results folders are just named, so a
// test that lists contestants must create them itself.
Contest SmallContest(const fs::path& root, const std::string& tests) {
  Contest contest;
  contest.file = root / "contest.toml";
  contest.contestants = root / "contestants";
  contest.results = root / "results";
  TaskSpec task;
  task.name = "KELPA";
  task.tests = root / tests;
  task.count = 1;
  task.program = "kelpa";
  contest.tasks.push_back(task);
  fs::create_directories(task.tests);
  return contest;
}

TEST(JobPlanTest, ShardsSplitTheContestantsIntoFixedDisjointParts) {
  std::vector<int> sizes(3, 0);
  for (int n = 0; n < 300; ++n) {
    const std::string name = "contestant" + std::to_string(n);
    const int shard = ShardOf(name, 3);
    ASSERT_GE(shard, 0);
    ASSERT_LT(shard, 3);
    ++sizes[static_cast<std::size_t>(shard)];
  }
  // An even split of 300 names would give each shard 100. The bound of 60 leaves room for an
  // uneven hash but still catches a shard that gets too few.
  for (int size : sizes) EXPECT_GT(size, 60);
  // Fixed by the name alone, on every machine.
  EXPECT_EQ(ShardOf("anna", 2), 1);
  EXPECT_EQ(ShardOf("emil", 2), 0);
  EXPECT_EQ(ShardOf("anna", 1), 0);
}

TEST(JobPlanTest, ListsContestantFoldersInOrder) {
  kit_testing::ScratchDirectory scratch;
  const Contest contest = SmallContest(scratch.path(), "tests");
  // These relative paths reach the contest's folder only while the scratch directory is the
  // working directory. zoe is made before adam, so the expected order cannot come from the order
  // of creation, and .git must be left out although it is a folder.
  for (const char* folder : {"contestants/zoe", "contestants/adam", "contestants/.git"}) {
    fs::create_directories(folder);
  }
  kit_testing::WriteBytes("contestants/notes.txt", "");
  EXPECT_EQ(ListContestants(contest), (std::vector<std::string>{"adam", "zoe"}));
  const std::vector<Pair> pairs = PlanPairs(contest, ListContestants(contest));
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].tests_from_folder, "../../../tests");
}

TEST(JobPlanTest, RefusesTestsThatTheGradersCouldNotOpen) {
  kit_testing::ScratchDirectory scratch;
  // "../../../" + 64 + "\KELPAa.BE" is 83 characters; 60 make 79, the most a grader opens.
  EXPECT_THROW(PlanPairs(SmallContest(scratch.path(), std::string(64, 't')), {"anna"}),
               ContestError);
  EXPECT_EQ(PlanPairs(SmallContest(scratch.path(), std::string(60, 't')), {"anna"}).size(), 1u);
  // The helper creates this folder and the next line removes it, so the refusal comes from its
  // absence and not from the length of its path.
  const Contest gone = SmallContest(scratch.path(), "gone");
  fs::remove("gone");
  EXPECT_THROW(PlanPairs(gone, {"anna"}), ContestError);
}

}  // namespace
}  // namespace contest
