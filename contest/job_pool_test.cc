// The job pool against a host that plays each step in virtual time: a step's argv is
// {name, milliseconds it takes, its exit status}.
#include "contest/job_pool.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace contest {
namespace {

using std::chrono::milliseconds;

class FakeHost : public ProcessHost {
 public:
  struct Step {
    std::vector<std::string> argv;
    milliseconds start{};
    milliseconds end{};
    bool asked = false;
    bool done = false;
  };

  long Start(const StepCommand& step, std::string& failure) override {
    if (step.argv[0] == "missing") {
      failure = "missing: No such file or directory";
      return 0;
    }
    const milliseconds end = now_ + milliseconds(std::stoi(step.argv[1]));
    steps_[++last_id_] = {step.argv, now_, end, false, false};
    return last_id_;
  }

  WaitEvent Wait(milliseconds timeout) override {
    long next = 0;
    for (const auto& [id, step] : steps_) {
      if (!step.done && (next == 0 || step.end < steps_[next].end)) next = id;
    }
    const milliseconds until = now_ + timeout;
    if (stop_at_ && *stop_at_ <= until && (next == 0 || *stop_at_ < steps_[next].end)) {
      now_ = *stop_at_;
      stop_at_.reset();
      return {WaitResult::kStopAsked, 0, {}};
    }
    if (next == 0 || steps_[next].end > until) {
      now_ = until;
      return {};
    }
    Step& step = steps_[next];
    now_ = step.end;
    step.done = true;
    StepEnd end;
    end.started = true;
    end.exit_status = std::stoi(step.argv[2]);
    if (step.asked) {
      end.exit_status = -1;
      end.signal = 15;
    }
    return {WaitResult::kStepEnded, next, end};
  }

  void AskToEnd(long id) override {
    steps_[id].asked = true;
    steps_[id].end = std::min(steps_[id].end, now_ + milliseconds(10));
  }

  void EndEverything() override {
    ++ended_everything_;
    for (auto& [id, step] : steps_) step.done = true;
  }

  std::chrono::steady_clock::time_point Now() override {
    return std::chrono::steady_clock::time_point(now_);
  }

  // The most steps running at any moment.
  int MostAtOnce() const {
    int most = 0;
    for (const auto& [id, step] : steps_) {
      int at_once = 0;
      for (const auto& [other_id, other] : steps_) {
        at_once += other.start <= step.start && step.start < other.end;
      }
      most = std::max(most, at_once);
    }
    return most;
  }

  std::map<long, Step> steps_;
  std::optional<milliseconds> stop_at_;
  milliseconds now_{0};
  long last_id_ = 0;
  int ended_everything_ = 0;
};

StepCommand Step(const std::string& name, int ms, int status = 0) {
  return {{name, std::to_string(ms), std::to_string(status)}, ".", "log", {}};
}

TEST(JobPoolTest, RunsAtMostSlotsJobsAtOnceEachInABoxOfItsOwn) {
  FakeHost host;
  std::map<std::size_t, std::vector<StepEnd>> finished;
  std::map<std::size_t, std::pair<int, milliseconds>> boxes;  // job: box, start
  PoolCallbacks callbacks;
  callbacks.steps = [&](std::size_t job, int box) {
    boxes[job] = {box, host.now_};
    // Job 2's first step fails, so its second never runs; job 4 cannot start at all.
    if (job == 2) return std::vector{Step("run", 50, 5), Step("grade", 10)};
    if (job == 4) return std::vector{Step("missing", 0)};
    return std::vector{Step("run", 30 + 20 * static_cast<int>(job % 3)), Step("grade", 10)};
  };
  std::map<std::size_t, milliseconds> ends_at;
  callbacks.finished = [&](std::size_t job, const std::vector<StepEnd>& ends) {
    finished[job] = ends;
    ends_at[job] = host.now_;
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
  EXPECT_FALSE(finished[4][0].started);
  EXPECT_EQ(finished[4][0].failure, "missing: No such file or directory");
  for (const auto& [job, box] : boxes) {
    EXPECT_GE(box.first, 0);
    EXPECT_LT(box.first, 3);
    for (const auto& [other, other_box] : boxes) {
      if (other == job || other_box.first != box.first) continue;
      EXPECT_TRUE(ends_at[job] <= other_box.second || ends_at[other] <= box.second)
          << "jobs " << job << " and " << other << " shared box " << box.first;
    }
  }
  EXPECT_EQ(host.ended_everything_, 1);
}

TEST(JobPoolTest, AStopAsksTheRunningStepsToEndThenEndsEverything) {
  FakeHost host;
  host.stop_at_ = milliseconds(100);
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
  EXPECT_EQ(host.steps_.size(), 4u);
  EXPECT_TRUE(host.steps_[3].asked);
  EXPECT_TRUE(host.steps_[4].asked);
  EXPECT_EQ(host.ended_everything_, 1);
}

TEST(JobPoolTest, AJobThatRefusesTheRestLetsTheRunningOnesFinishAndStartsNoMore) {
  FakeHost host;
  std::set<std::size_t> finished;
  PoolCallbacks callbacks;
  callbacks.steps = [](std::size_t job, int) {
    return std::vector{Step("run", job == 0 ? 10 : 50)};
  };
  callbacks.finished = [&](std::size_t job, const std::vector<StepEnd>&) {
    finished.insert(job);
    return job != 0;
  };
  EXPECT_EQ(RunJobs(host, 10, PoolOptions{.slots = 2}, callbacks), PoolEnd::kRefused);
  EXPECT_EQ(finished, (std::set<std::size_t>{0, 1}));
}

}  // namespace
}  // namespace contest
