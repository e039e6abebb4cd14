#include "contest/job_pool.h"

#include <algorithm>
#include <optional>

namespace contest {
namespace {

struct RunningJob {
  std::size_t job = 0;
  std::vector<StepCommand> steps;
  std::vector<StepEnd> ends;
  long step_id = 0;
};

class Pool {
 public:
  Pool(ProcessHost& host, std::size_t job_count, const PoolOptions& options,
       const PoolCallbacks& callbacks)
      : host_(host),
        job_count_(job_count),
        options_(options),
        callbacks_(callbacks),
        slots_(static_cast<std::size_t>(std::max(1, options.slots))) {}

  PoolEnd Run() {
    FillSlots();
    while (Busy()) {
      const WaitEvent event = host_.Wait(options_.tick_interval);
      if (event.result == WaitResult::kStopAsked) return Stop();
      if (event.result == WaitResult::kStepEnded) StepEnded(event.id, event.end);
      if (callbacks_.tick) callbacks_.tick();
      FillSlots();
    }
    host_.EndEverything();
    return refused_ ? PoolEnd::kRefused : PoolEnd::kAllFinished;
  }

 private:
  bool Busy() const {
    return std::any_of(slots_.begin(), slots_.end(),
                       [](const auto& slot) { return slot.has_value(); });
  }

  void FillSlots() {
    for (std::size_t box = 0; box < slots_.size(); ++box) {
      // A job that ends at once (no steps, or a step that cannot start) frees its slot again.
      while (!slots_[box] && next_job_ < job_count_ && !refused_) {
        slots_[box] =
            RunningJob{next_job_, callbacks_.steps(next_job_, static_cast<int>(box)), {}, 0};
        ++next_job_;
        StartNextStep(box);
      }
    }
  }

  // Starts the job's next step, or ends the job when every step has run or the next one cannot
  // be started.
  void StartNextStep(std::size_t box) {
    RunningJob& running = *slots_[box];
    const std::size_t next = running.ends.size();
    if (next > 0 && next < running.steps.size() && callbacks_.goes_on &&
        !callbacks_.goes_on(running.job, next)) {
      running.steps.resize(next);
    }
    if (running.ends.size() < running.steps.size()) {
      std::string failure;
      running.step_id = host_.Start(running.steps[running.ends.size()], failure);
      if (running.step_id != 0) return;
      running.ends.push_back(StepEnd{.failure = failure});
    }
    Finish(box);
  }

  void StepEnded(long id, const StepEnd& end) {
    for (std::size_t box = 0; box < slots_.size(); ++box) {
      if (!slots_[box] || slots_[box]->step_id != id) continue;
      RunningJob& running = *slots_[box];
      running.ends.push_back(end);
      running.step_id = 0;
      if (end.Succeeded()) {
        StartNextStep(box);
      } else {
        Finish(box);
      }
      return;
    }
  }

  void Finish(std::size_t box) {
    const RunningJob running = std::move(*slots_[box]);
    slots_[box].reset();
    // A job whose steps all ran and succeeded cannot refuse the jobs after it: its slot takes the
    // next job first, so that what the job's end writes (its result, made durable) overlaps the
    // next job's first step rather than delaying it.
    if (RanThrough(running)) FillSlots();
    if (!callbacks_.finished(running.job, running.ends)) refused_ = true;
  }

  static bool RanThrough(const RunningJob& running) {
    return !running.steps.empty() && running.ends.size() == running.steps.size() &&
           std::all_of(running.ends.begin(), running.ends.end(),
                       [](const StepEnd& end) { return end.Succeeded(); });
  }

  PoolEnd Stop() {
    for (const auto& slot : slots_) {
      if (slot && slot->step_id != 0) host_.AskToEnd(slot->step_id);
    }
    const auto deadline = host_.Now() + options_.grace;
    std::size_t left = static_cast<std::size_t>(std::count_if(
        slots_.begin(), slots_.end(), [](const auto& slot) { return slot && slot->step_id != 0; }));
    while (left > 0 && host_.Now() < deadline) {
      const auto wait =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - host_.Now());
      if (host_.Wait(std::max(wait, std::chrono::milliseconds{1})).result ==
          WaitResult::kStepEnded) {
        --left;
      }
    }
    host_.EndEverything();
    return PoolEnd::kStopped;
  }

  ProcessHost& host_;
  std::size_t job_count_;
  PoolOptions options_;
  const PoolCallbacks& callbacks_;
  std::vector<std::optional<RunningJob>> slots_;
  std::size_t next_job_ = 0;
  bool refused_ = false;
};

}  // namespace

PoolEnd RunJobs(ProcessHost& host, std::size_t job_count, const PoolOptions& options,
                const PoolCallbacks& callbacks) {
  return Pool(host, job_count, options, callbacks).Run();
}

}  // namespace contest
