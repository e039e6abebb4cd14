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
    return job == 1 || next < 2;
  };
  callbacks.finished = [&](std::size_t job, const std::vector<StepEnd>& ends) {
    finished[job] = ends;
    return true;
  };
  ASSERT_EQ(RunJobs(host, 2, PoolOptions{.slots = 1}, callbacks), PoolEnd::kAllFinished);
  EXPECT_EQ(finished[0].size(), 2u) << "job 0 needs no explaining";
  EXPECT_EQ(finished[1].size(), 3u);
  EXPECT_EQ(asked,
            (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {0, 2}, {1, 1}, {1, 2}}))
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

// Jobs whose first step, a runner, runs `tests` tests that each take their job's `test_ms`; the
// fake host plays each range of them as a step "run" of its own.
class SharedTests : public ::testing::Test {
 protected:
  SharedTests() {
    host_.tests = [this](const StepCommand& step) {
      std::vector<milliseconds> ends;
      if (step.argv[0] != "run") return ends;
      const std::size_t job = std::stoul(step.argv[5]);
      int at = start_ms_;
      for (int test = std::stoi(step.argv[3]); test <= std::stoi(step.argv[4]); ++test) {
        at += TestMs(job, test);
        ends.push_back(milliseconds(at));
      }
      return ends;
    };
    callbacks_.steps = [](std::size_t, int) {
      return std::vector{Step("whole", 0), Step("grade", 10)};
    };
    callbacks_.shared_tests = [this](std::size_t) { return tests_; };
    callbacks_.range_step = [this](std::size_t job, int first, int last) {
      int ms = start_ms_;
      for (int test = first; test <= last; ++test) ms += TestMs(job, test);
      const int status = job == failing_job_ && first <= 2 && 2 <= last ? 1 : 0;
      const std::string name = job == unstartable_job_ && first == last ? "missing" : "run";
      return StepCommand{{name, std::to_string(ms), std::to_string(status), std::to_string(first),
                          std::to_string(last), std::to_string(job)},
                         ".",
                         "log",
                         {}};
    };
    callbacks_.tests_done = [this](std::size_t, const RangeRun& range) {
      long id = 0;
      for (const auto& [step_id, step] : host_.steps) {
        if (step.command.argv == range.command.argv) id = step_id;
      }
      return range.first - 1 + (id == 0 ? 0 : host_.TestsDone(id));
    };
    callbacks_.ranges_ended = [this](std::size_t job, const std::vector<RangeRun>& ranges) {
      ranges_[job] = ranges;
      return StepEnd{true, 0, 0, ""};
    };
    callbacks_.finished = [this](std::size_t job, const std::vector<StepEnd>& ends) {
      finished_[job] = ends;
      return true;
    };
  }

  // The ranges each job's tests ran in, as "first-last".
  std::vector<std::string> RangesOf(std::size_t job) {
    std::vector<std::string> shown;
    for (const RangeRun& range : ranges_[job]) {
      shown.push_back(std::to_string(range.first) + "-" + std::to_string(range.last));
    }
    return shown;
  }

  // A test's duration: its own where the test gives one, else its job's.
  int TestMs(std::size_t job, int test) {
    const auto own = durations_.find(job);
    if (own != durations_.end()) return own->second[static_cast<std::size_t>(test - 1)];
    return test_ms_[job];
  }

  FakeHost host_;
  PoolCallbacks callbacks_;
  int tests_ = 8;
  int start_ms_ = 0;  // what a runner takes before its first test
  std::map<std::size_t, int> test_ms_;
  std::map<std::size_t, std::vector<int>> durations_;
  std::size_t failing_job_ = 99;
  std::size_t unstartable_job_ = 99;  // its ranges of one test cannot start
  std::map<std::size_t, std::vector<RangeRun>> ranges_;
  std::map<std::size_t, std::vector<StepEnd>> finished_;
};

TEST_F(SharedTests, AJobAloneSharesItsTestsAmongTheIdleSlots) {
  test_ms_[0] = 100;
  ASSERT_EQ(RunJobs(host_, 1, PoolOptions{.slots = 4}, callbacks_), PoolEnd::kAllFinished);
  EXPECT_EQ(RangesOf(0), (std::vector<std::string>{"1-2", "3-4", "5-6", "7-8"}));
  EXPECT_EQ(host_.MostAtOnce(), 4);
  ASSERT_EQ(finished_[0].size(), 2u) << "the ranges stand for the first step, then the grader";
  EXPECT_TRUE(finished_[0][1].Succeeded());
  // Eight tests of 100 ms in four slots, then the grader's 10 ms.
  EXPECT_EQ(host_.now, milliseconds(210));
}

TEST_F(SharedTests, WhileJobsWaitNoJobIsShared) {
  for (std::size_t job = 0; job < 6; ++job) test_ms_[job] = 10;
  ASSERT_EQ(RunJobs(host_, 6, PoolOptions{.slots = 2}, callbacks_), PoolEnd::kAllFinished);
  for (std::size_t job = 0; job < 4; ++job) {
    EXPECT_EQ(RangesOf(job), (std::vector<std::string>{"1-8"})) << job;
  }
}

TEST_F(SharedTests, ASlowRangeYieldsToIdleSlotsOnceNoJobWaits) {
  // Job 0 is slow; job 1, fast, leaves its slot idle long before job 0 is through.
  test_ms_[0] = 100;
  test_ms_[1] = 10;
  tests_ = 6;
  ASSERT_EQ(
      RunJobs(host_, 2, PoolOptions{.slots = 3, .tick_interval = milliseconds(20)}, callbacks_),
      PoolEnd::kAllFinished);
  EXPECT_EQ(RangesOf(1), (std::vector<std::string>{"1-3", "4-6"}))
      << "a job that starts with slots to spare shares at once";
  const std::vector<std::string> ranges = RangesOf(0);
  ASSERT_GE(ranges.size(), 2u);
  EXPECT_EQ(ranges.front().substr(0, 2), "1-");
  EXPECT_EQ(ranges.back().substr(ranges.back().size() - 2), "-6");
  for (std::size_t at = 1; at < ranges.size(); ++at) {
    EXPECT_EQ(std::stoi(ranges[at]),
              std::stoi(ranges[at - 1].substr(ranges[at - 1].find('-') + 1)) + 1)
        << "the ranges follow one another: " << ranges[at - 1] << " " << ranges[at];
  }
  EXPECT_LT(host_.now, milliseconds(450)) << "six tests of 100 ms in one slot take 600 ms";
  EXPECT_TRUE(finished_[0][1].Succeeded());
}

TEST_F(SharedTests, ARangeWhoseTestsAheadAreQuickRunsThemItself) {
  // Job 0's tests take 5 ms each: handing them on would cost more than it gives.
  test_ms_[0] = 5;
  test_ms_[1] = 1;
  tests_ = 8;
  ASSERT_EQ(
      RunJobs(host_, 2, PoolOptions{.slots = 2, .tick_interval = milliseconds(1)}, callbacks_),
      PoolEnd::kAllFinished);
  EXPECT_EQ(RangesOf(0), (std::vector<std::string>{"1-8"}));
}

TEST_F(SharedTests, ARangeThatFailsFailsTheStepAndTheOthersAreAskedToEnd) {
  test_ms_[0] = 100;
  failing_job_ = 0;
  ASSERT_EQ(RunJobs(host_, 1, PoolOptions{.slots = 4}, callbacks_), PoolEnd::kAllFinished);
  ASSERT_EQ(finished_[0].size(), 1u) << "no grader after a failed runner";
  EXPECT_EQ(finished_[0][0].exit_status, 1);
  EXPECT_EQ(RangesOf(0), (std::vector<std::string>{"1-2", "3-4", "5-6", "7-8"}))
      << "every range's logs are joined, so that they say why";
  int asked = 0;
  for (const auto& [id, step] : host_.steps) asked += step.asked ? 1 : 0;
  EXPECT_EQ(asked, 3);
}

TEST_F(SharedTests, ATestHandedOnThatCannotStartFailsItsJobWhichEnds) {
  // Job 0's range yields to the slot job 1 leaves; its tests, one apiece, cannot start.
  test_ms_[0] = 100;
  test_ms_[1] = 10;
  tests_ = 6;
  unstartable_job_ = 0;
  ASSERT_EQ(
      RunJobs(host_, 2, PoolOptions{.slots = 2, .tick_interval = milliseconds(20)}, callbacks_),
      PoolEnd::kAllFinished);
  ASSERT_EQ(finished_[0].size(), 1u) << "no grader after a runner that could not start";
  EXPECT_FALSE(finished_[0][0].started);
  EXPECT_EQ(finished_[0][0].failure, "missing: No such file or directory");
  EXPECT_TRUE(finished_[1][1].Succeeded());
}

// A contest of 80 pairs of ten tests on 15 slots, one pair in four a program that spins (0.5 s a
// test), sleeps (2.5 s), takes memory, crashes, or spins on every other test, is judged within
// 1.25 times the floor that its tests' durations set: their sum over the slots, or the longest
// test. A pair that sleeps, one slot's work, is 25 s.
TEST_F(SharedTests, AContestOfSlowPairsIsJudgedNearTheFloorOfItsTests) {
  tests_ = 10;
  start_ms_ = 20;
  const std::vector<std::vector<int>> hostile = {std::vector<int>(10, 500),
                                                 std::vector<int>(10, 2500),
                                                 std::vector<int>(10, 60),
                                                 std::vector<int>(10, 5),
                                                 {500, 5, 500, 5, 500, 5, 500, 5, 500, 5}};
  constexpr std::size_t kPairs = 80;
  constexpr int kSlots = 15;
  double sum_ms = 0;
  int longest_ms = 0;
  for (std::size_t job = 0; job < kPairs; ++job) {
    durations_[job] = job % 4 == 3 ? hostile[(job / 4) % hostile.size()] : std::vector<int>(10, 5);
    for (const int ms : durations_[job]) {
      sum_ms += ms;
      longest_ms = std::max(longest_ms, ms);
    }
  }
  const double floor_ms = std::max(sum_ms / kSlots, static_cast<double>(longest_ms));
  ASSERT_EQ(RunJobs(host_, kPairs, PoolOptions{.slots = kSlots}, callbacks_),
            PoolEnd::kAllFinished);
  EXPECT_EQ(host_.MostAtOnce(), kSlots);
  EXPECT_LE(static_cast<double>(host_.now.count()), 1.25 * floor_ms)
      << "judged in " << host_.now.count() << " ms; the floor is " << floor_ms << " ms";
  for (std::size_t job = 0; job < kPairs; ++job) {
    int covered = 0;
    for (const RangeRun& range : ranges_[job]) covered += range.last - range.first + 1;
    EXPECT_EQ(covered, 10) << "job " << job << " ran each test once";
    ASSERT_EQ(finished_[job].size(), 2u) << "job " << job << " was graded";
    EXPECT_TRUE(finished_[job][1].Succeeded()) << "job " << job;
  }
}

}  // namespace
}  // namespace contest
