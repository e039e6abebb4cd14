// The job pool against a host that plays each step in virtual time: a step's argv is
// {name, milliseconds it takes, its exit status}.
#include "contest/job_pool.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "testing/fake_process_host.h"

namespace contest {
namespace {

using std::chrono::milliseconds;

using FakeHost = kit_testing::FakeProcessHost;

// The numbers travel as text because argv holds words. A status other than 0 makes the step end as
// a failure, which ends its job in the pool.
StepCommand Step(const std::string& name, int ms, int status = 0) {
  return {{name, std::to_string(ms), std::to_string(status)}, ".", "log", {}};
}

TEST(JobPoolTest, RunsAtMostSlotsJobsAtOnceEachInABoxOfItsOwn) {
  FakeHost host;
  std::map<std::size_t, std::vector<StepEnd>> finished;
  std::map<std::size_t, std::pair<int, milliseconds>> boxes;  // job: box, start
  PoolCallbacks callbacks;
  callbacks.steps = [&](std::size_t job, int box) {
    // The pool asks for a job's steps at the moment the job takes its slot, so the virtual time
    // noted here is the job's start.
    boxes[job] = {box, host.now};
    // Job 2's first step fails, so its second never runs; job 4 cannot start at all.
    if (job == 2) return std::vector{Step("run", 50, 5), Step("grade", 10)};
    if (job == 4) return std::vector{Step("missing", 0)};
    // The first steps take 30, 50 or 70 ms by job number, so the slots come free at different
    // times and the jobs do not move in lockstep.
    return std::vector{Step("run", 30 + 20 * static_cast<int>(job % 3)), Step("grade", 10)};
  };
  std::map<std::size_t, milliseconds> ends_at;
  callbacks.finished = [&](std::size_t job, const std::vector<StepEnd>& ends) {
    finished[job] = ends;
    // A succeeded job's end is told after the next job took its slot, but with no wait in between,
    // so both note the same time. Job 0 runs 30 + 10 ms and ends at 40, which is also when job 3
    // starts in its box.
    ends_at[job] = host.now;
    return true;
  };
  ASSERT_EQ(RunJobs(host, 9, PoolOptions{.slots = 3}, callbacks), PoolEnd::kAllFinished);
  EXPECT_EQ(host.MostAtOnce(), 3);
  ASSERT_EQ(finished.size(), 9u);
  EXPECT_EQ(finished[0].size(), 2u);
  EXPECT_TRUE(finished[0][1].Succeeded());
  ASSERT_EQ(finished[2].size(), 1u);
  EXPECT_EQ(finished[2][0].exit_status, 5);
  ASSERT_EQ(finished[4].size(), 1u);
  // Start returned 0 for this step, so the pool itself made the end that is reported here,
  // carrying the failure text that Start filled in.
  EXPECT_FALSE(finished[4][0].started);
  EXPECT_EQ(finished[4][0].failure, "missing: No such file or directory");
  for (const auto& [job, box] : boxes) {
    EXPECT_GE(box.first, 0);
    EXPECT_LT(box.first, 3);
    // Two jobs in one box are in order when either of them ended no later than the other started.
    // Equal times are allowed, because a slot is handed on within one moment.
    for (const auto& [other, other_box] : boxes) {
      if (other == job || other_box.first != box.first) continue;
      EXPECT_TRUE(ends_at[job] <= other_box.second || ends_at[other] <= box.second)
          << "jobs " << job << " and " << other << " shared box " << box.first;
    }
  }
  EXPECT_EQ(host.ended_everything, 1);
}

TEST(JobPoolTest, AJobEndsFinishedWhereItsStepsSoFarSayItNeedsNoMore) {
  FakeHost host;
  std::map<std::size_t, std::vector<StepEnd>> finished;
  PoolCallbacks callbacks;
  callbacks.steps = [&](std::size_t, int) {
    return std::vector{Step("run", 30), Step("grade", 10), Step("explain", 10)};
  };
  std::vector<std::pair<std::size_t, std::size_t>> asked;
  callbacks.goes_on = [&](std::size_t job, std::size_t next) {
    asked.emplace_back(job, next);
    // Job 0 is let into step 1 and stopped before step 2, while job 1 is always let on. The pool
    // cuts job 0's list to two steps, so it still counts as a job that ran through.
    return job == 1 || next < 2;
  };
  callbacks.finished = [&](std::size_t job, const std::vector<StepEnd>& ends) {
    finished[job] = ends;
    return true;
  };
  ASSERT_EQ(RunJobs(host, 2, PoolOptions{.slots = 1}, callbacks), PoolEnd::kAllFinished);
  EXPECT_EQ(finished[0].size(), 2u) << "job 0 needs no explaining";
  EXPECT_EQ(finished[1].size(), 3u);
  // With one slot the jobs run one after the other, which makes this order certain. Nothing is
  // asked after the third step, as there is no step left to start.
  EXPECT_EQ(asked, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {0, 2}, {1, 1}, {1, 2}}))
      << "asked before each step after the first, never before the first";
}

TEST(JobPoolTest, ASlotTakesTheNextJobBeforeTheEndOfAJobThatSucceededIsTold) {
  FakeHost host;
  std::vector<std::string> events;
  PoolCallbacks callbacks;
  callbacks.steps = [&](std::size_t job, int) {
    events.push_back("start " + std::to_string(job));
    // Job 1 fails: the job after it may be refused, so nothing starts before its end is told.
    return std::vector{Step("run", 30, job == 1 ? 3 : 0)};
  };
  callbacks.finished = [&](std::size_t job, const std::vector<StepEnd>&) {
    events.push_back("end " + std::to_string(job));
    return true;
  };
  ASSERT_EQ(RunJobs(host, 3, PoolOptions{.slots = 1}, callbacks), PoolEnd::kAllFinished);
  // Job 0 succeeds, so job 1 starts before "end 0". Job 1 exits with 3, so "end 1" comes before
  // job 2 may start. Job 2 has no successor, and its end simply closes the list.
  EXPECT_EQ(events,
            (std::vector<std::string>{"start 0", "start 1", "end 0", "end 1", "start 2", "end 2"}));
}

TEST(JobPoolTest, AStopAsksTheRunningStepsToEndThenEndsEverything) {
  FakeHost host;
  // Both first steps end at 70 ms and the second ones would last until 140, so the stop arrives
  // while two steps are running.
  host.stop_at = milliseconds(100);
  std::set<std::size_t> finished;
  PoolCallbacks callbacks;
  callbacks.steps = [](std::size_t, int) {
    return std::vector{Step("run", 70), Step("grade", 70)};
  };
  callbacks.finished = [&](std::size_t job, const std::vector<StepEnd>&) {
    finished.insert(job);
    return true;
  };
  EXPECT_EQ(RunJobs(host, 10, PoolOptions{.slots = 2}, callbacks), PoolEnd::kStopped);
  // Jobs 0 and 1 were in their grading steps at 100 ms: asked, and not finished.
  EXPECT_TRUE(finished.empty());
  // Two jobs with two started steps each make four, and none of the other eight jobs began. The
  // steps are looked up by id, and ids 3 and 4 are the grading steps.
  EXPECT_EQ(host.steps.size(), 4u);
  EXPECT_TRUE(host.steps[3].asked);
  EXPECT_TRUE(host.steps[4].asked);
  EXPECT_EQ(host.ended_everything, 1);
}

// The refusal works at once because job 0 failed: the pool tells the end of a failed job before it
// fills the slot. Had job 0 succeeded, job 2 would have started before the answer was known.
TEST(JobPoolTest, AJobThatRefusesTheRestLetsTheRunningOnesFinishAndStartsNoMore) {
  FakeHost host;
  std::set<std::size_t> finished;
  PoolCallbacks callbacks;
  // Job 0's runner finds that no box can be made here.
  callbacks.steps = [](std::size_t job, int) {
    return std::vector{job == 0 ? Step("run", 10, 69) : Step("run", 50)};
  };
  callbacks.finished = [&](std::size_t job, const std::vector<StepEnd>&) {
    finished.insert(job);
    return job != 0;
  };
  // Job 1 succeeds at 50 ms, after the refusal, and its own answer of true does not lift it. The
  // freed slot stays empty and the pool ends once no job is left running.
  EXPECT_EQ(RunJobs(host, 10, PoolOptions{.slots = 2}, callbacks), PoolEnd::kRefused);
  EXPECT_EQ(finished, (std::set<std::size_t>{0, 1}));
}

}  // namespace
}  // namespace contest
