#include "contest/job_pool.h"

#include <algorithm>
#include <map>
#include <optional>

namespace contest {
namespace {

constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
constexpr std::chrono::milliseconds kShareLookInterval{50};
// A range whose tests ahead of it would take less than this, at the pace of its tests so far,
// runs them itself: each test handed on costs a runner and a box of its own, some milliseconds.
constexpr std::chrono::milliseconds kWorthHandingOn{100};

// A range of a shared first step that is running.
struct RunningRange {
  RangeRun run;
  long step_id = 0;
  std::size_t slot = kNoSlot;
  bool yield_asked = false;
  std::chrono::steady_clock::time_point started;
};

struct RunningJob {
  std::size_t job = 0;
  std::vector<StepCommand> steps;
  std::vector<StepEnd> ends;
  long step_id = 0;  // the running step that is no range
  int shared_tests = 0;
  std::vector<RunningRange> ranges;  // running
  std::vector<int> pending;          // tests that a yield handed back, waiting for a slot each
  std::vector<RangeRun> ranges_done;
  std::optional<StepEnd> range_failure;  // of the first range that did not succeed
};

class Pool {
 public:
  Pool(ProcessHost& host, std::size_t job_count, const PoolOptions& options,
       const PoolCallbacks& callbacks)
      : host_(host),
        job_count_(job_count),
        options_(options),
        callbacks_(callbacks),
        slots_(static_cast<std::size_t>(std::max(1, options.slots)), kNoJob) {}

  PoolEnd Run() {
    FillSlots();
    while (!running_.empty()) {
      const WaitEvent event = host_.Wait(NextLook());
      if (event.result == WaitResult::kStopAsked) return Stop();
      if (event.result == WaitResult::kStepEnded) StepEnded(event.id, event.end);
      if (callbacks_.tick) callbacks_.tick();
      FillSlots();
    }
    host_.EndEverything();
    return refused_ ? PoolEnd::kRefused : PoolEnd::kAllFinished;
  }

 private:
  static constexpr std::size_t kNoJob = static_cast<std::size_t>(-1);

  bool JobsWait() const { return next_job_ < job_count_ && !refused_; }

  // While slots are idle and a range may yet yield to them, its progress is looked at often: a
  // range's finished test wakes nobody.
  std::chrono::milliseconds NextLook() const {
    if (JobsWait() || FreeSlots().empty() || !callbacks_.tests_done) return options_.tick_interval;
    for (const auto& [job, running] : running_) {
      for (const RunningRange& range : running.ranges) {
        if (!range.yield_asked && range.run.last > range.run.first) {
          return std::min(options_.tick_interval, kShareLookInterval);
        }
      }
    }
    return options_.tick_interval;
  }

  std::vector<std::size_t> FreeSlots() const {
    std::vector<std::size_t> free;
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
      if (slots_[slot] == kNoJob) free.push_back(slot);
    }
    return free;
  }

  void FillSlots() {
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
      // A job that ends at once (no steps, or a step that cannot start) frees its slot again.
      while (slots_[slot] == kNoJob && JobsWait()) StartJob(slot);
    }
    StartPending();
    if (!JobsWait()) ShareOut();
  }

  // Tests that ranges yielded take the idle slots one test each, the oldest job's first: of
  // tests whose durations nobody knows, one apiece keeps the slots evenly busy to the end.
  void StartPending() {
    std::vector<std::pair<std::size_t, std::size_t>> failed;  // job, the slot its start missed
    for (auto& [job, running] : running_) {
      while (!running.pending.empty() && !running.range_failure) {
        const std::vector<std::size_t> free = FreeSlots();
        if (free.empty()) break;
        const int test = running.pending.front();
        running.pending.erase(running.pending.begin());
        StartRange(running, test, test, free.front());
        if (running.range_failure) failed.emplace_back(job, free.front());
      }
    }
    // A range that could not start failed its job's first step: the job ends once its other
    // ranges have (which may end it here and now).
    for (const auto& [job, slot] : failed) {
      const auto running = running_.find(job);
      if (running != running_.end()) EndIfRangesOver(running->second, slot);
    }
  }
  void StartJob(std::size_t slot) {
    const std::size_t job = next_job_++;
    RunningJob& running = running_[job];
    running.job = job;
    running.steps = callbacks_.steps(job, static_cast<int>(slot));
    if (!running.steps.empty() && callbacks_.shared_tests && callbacks_.range_step) {
      running.shared_tests = callbacks_.shared_tests(job);
    }
    if (running.shared_tests <= 0) {
      slots_[slot] = job;
      StartNextStep(job, slot);
      return;
    }
    // The free slots that no waiting job will take are shared out among this job's tests.
    const std::size_t free = FreeSlots().size();
    const std::size_t waiting = job_count_ - next_job_;
    const std::size_t pieces = waiting + 1 >= free ? 1 : free / (waiting + 1);
    StartRanges(running, 1, running.shared_tests, static_cast<int>(pieces), slot);
    EndIfRangesOver(running, slot);
  }

  // Starts the tests first..last of the job's first step in `pieces` ranges, the first of them in
  // `slot`, the others in free slots; a range that cannot start fails the step, and no more
  // start. The caller then sees whether the ranges are over.
  void StartRanges(RunningJob& running, int first, int last, int pieces, std::size_t slot) {
    pieces = std::clamp(pieces, 1, last - first + 1);
    std::vector<std::size_t> free = FreeSlots();
    std::erase(free, slot);
    free.insert(free.begin(), slot);
    pieces = std::min(pieces, static_cast<int>(free.size()));
    const int tests = last - first + 1;
    int from = first;
    for (int piece = 0; piece < pieces && !running.range_failure; ++piece) {
      // Near-equal ranges, the longer ones first.
      const int size = tests / pieces + (piece < tests % pieces ? 1 : 0);
      StartRange(running, from, from + size - 1, free[static_cast<std::size_t>(piece)]);
      from += size;
    }
  }

  void StartRange(RunningJob& running, int first, int last, std::size_t slot) {
    RunningRange range;
    range.run = {first, last, callbacks_.range_step(running.job, first, last)};
    range.slot = slot;
    std::string failure;
    range.step_id = host_.Start(range.run.command, failure);
    if (range.step_id == 0) {
      NoteRangeFailure(running, StepEnd{.failure = failure});
      return;
    }
    slots_[slot] = running.job;
    range.started = host_.Now();
    running.ranges.push_back(std::move(range));
  }

  // With no job waiting, idle slots take tests that running ranges have ahead of them: the ranges
  // with the most tests left are asked to yield, as many as it takes to give every idle slot a
  // test. A range that yields gives up its test at hand too, which runs again elsewhere: only a
  // range with a test beyond that one gains by it.
  void ShareOut() {
    if (!callbacks_.tests_done) return;
    const std::size_t idle = FreeSlots().size();
    if (idle == 0) return;
    std::size_t coming = 0;  // slots that ranges asked to yield will take
    struct Candidate {
      RunningRange* range;
      int left;  // the test at hand and those after it
    };
    std::vector<Candidate> candidates;
    for (auto& [job, running] : running_) {
      coming += running.pending.size();
      for (RunningRange& range : running.ranges) {
        const int done = callbacks_.tests_done(job, range.run);
        const int left = range.run.last - done;
        if (range.yield_asked) {
          coming += static_cast<std::size_t>(left - 1);
        } else if ((done >= range.run.first || range.run.first > 1) && left >= 2 &&
                   WorthHandingOn(range, done, left)) {
          // The range of a pair's first test yields only once it has finished one: no other
          // range then starts at that test, and its one runner's logs stay its own.
          candidates.push_back({&range, left});
        }
      }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.left > b.left; });
    for (const Candidate& candidate : candidates) {
      if (coming >= idle) break;
      candidate.range->yield_asked = true;
      host_.AskToYield(candidate.range->step_id);
      coming += static_cast<std::size_t>(candidate.left - 1);
    }
  }

  // Whether the tests a range has ahead of it, at the pace of its tests so far (or of the one at
  // hand, while none is finished), would take long enough to be worth handing on.
  bool WorthHandingOn(const RunningRange& range, int done, int left) {
    const auto ran = host_.Now() - range.started;
    const int finished = std::max(1, done - range.run.first + 1);
    return ran * left / finished >= kWorthHandingOn;
  }

  // Starts the job's next step in `slot`, or ends the job when every step has run or the next
  // one cannot be started.
  void StartNextStep(std::size_t job, std::size_t slot) {
    RunningJob& running = running_.at(job);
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
    Finish(job, slot);
  }

  void StepEnded(long id, const StepEnd& end) {
    for (auto& [job, running] : running_) {
      if (running.step_id == id) {
        running.ends.push_back(end);
        running.step_id = 0;
        const std::size_t slot = SlotOf(job);
        if (end.Succeeded()) {
          StartNextStep(job, slot);
        } else {
          Finish(job, slot);
        }
        return;
      }
      const auto range = std::find_if(running.ranges.begin(), running.ranges.end(),
                                      [id](const RunningRange& r) { return r.step_id == id; });
      if (range != running.ranges.end()) {
        RangeEnded(running, range, end);
        return;
      }
    }
  }

  std::size_t SlotOf(std::size_t job) const {
    const auto slot = std::find(slots_.begin(), slots_.end(), job);
    return slot == slots_.end() ? kNoSlot : static_cast<std::size_t>(slot - slots_.begin());
  }

  void RangeEnded(RunningJob& running, std::vector<RunningRange>::iterator range,
                  const StepEnd& end) {
    const RunningRange ended = std::move(*range);
    running.ranges.erase(range);
    slots_[ended.slot] = kNoJob;
    if (!end.Succeeded()) {
      NoteRangeFailure(running, end);
      // Its logs say why, as one runner's would.
      running.ranges_done.push_back(ended.run);
    } else {
      RangeRun done = ended.run;
      if (ended.yield_asked) {
        done.last = std::clamp(callbacks_.tests_done(running.job, ended.run), ended.run.first - 1,
                               ended.run.last);
      }
      // A range that yielded before it finished a test ran none: the range that takes its tests
      // starts where it did, and has its logs.
      if (done.last >= done.first) running.ranges_done.push_back(done);
      // The rest of a range that yielded waits for slots.
      if (!running.range_failure) {
        for (int test = done.last + 1; test <= ended.run.last; ++test) {
          running.pending.push_back(test);
        }
        std::sort(running.pending.begin(), running.pending.end());
      }
    }
    // The job whose last range this was goes on in the slot the range left, before any other
    // job's waiting test takes it.
    const std::size_t job = running.job;
    const bool own_tests_wait = !running.pending.empty();
    if (own_tests_wait) StartPending();
    // A test that could not start may have ended the job already.
    const auto still = running_.find(job);
    if (still != running_.end()) EndIfRangesOver(still->second, ended.slot);
    if (!own_tests_wait) StartPending();
  }

  // The first range that fails fails the first step: the others are asked to end.
  void NoteRangeFailure(RunningJob& running, const StepEnd& end) {
    if (running.range_failure) return;
    running.range_failure = end;
    running.pending.clear();
    for (const RunningRange& range : running.ranges) host_.AskToEnd(range.step_id);
  }

  // Once no range of the job runs or waits, the ranges stand for its first step, and the job goes
  // on in `slot`, which the last of them left free.
  void EndIfRangesOver(RunningJob& running, std::size_t slot) {
    if (!running.ranges.empty() || !running.pending.empty() || !running.ends.empty()) return;
    const std::size_t job = running.job;
    std::sort(running.ranges_done.begin(), running.ranges_done.end(),
              [](const RangeRun& a, const RangeRun& b) { return a.first < b.first; });
    const StepEnd joined =
        callbacks_.ranges_ended
            ? callbacks_.ranges_ended(job, running.ranges_done)
            : StepEnd{.started = true, .exit_status = 0, .signal = 0, .failure = {}};
    const StepEnd whole = running.range_failure ? *running.range_failure : joined;
    running.ends.push_back(whole);
    if (!whole.Succeeded()) {
      Finish(job, slot);
      return;
    }
    slots_[slot] = job;
    StartNextStep(job, slot);
  }

  void Finish(std::size_t job, std::size_t slot) {
    const RunningJob running = std::move(running_.at(job));
    running_.erase(job);
    if (slot != kNoSlot && slots_[slot] == job) slots_[slot] = kNoJob;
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

  std::vector<long> RunningSteps() const {
    std::vector<long> ids;
    for (const auto& [job, running] : running_) {
      if (running.step_id != 0) ids.push_back(running.step_id);
      for (const RunningRange& range : running.ranges) ids.push_back(range.step_id);
    }
    return ids;
  }

  PoolEnd Stop() {
    const std::vector<long> ids = RunningSteps();
    for (const long id : ids) host_.AskToEnd(id);
    const auto deadline = host_.Now() + options_.grace;
    std::size_t left = ids.size();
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
  std::vector<std::size_t> slots_;  // the job each slot serves, or kNoJob
  std::map<std::size_t, RunningJob> running_;
  std::size_t next_job_ = 0;
  bool refused_ = false;
};

}  // namespace

PoolEnd RunJobs(ProcessHost& host, std::size_t job_count, const PoolOptions& options,
                const PoolCallbacks& callbacks) {
  return Pool(host, job_count, options, callbacks).Run();
}

}  // namespace contest
