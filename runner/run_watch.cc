#include "runner/run_watch.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "process/box_files.h"
#include "process/shared_memory.h"
#include "process/yield_request.h"
#include "runner/message_ends.h"

namespace runner {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long killed processes may take to be reaped before the runner gives up on them (a process
// waiting on a device cannot die before the device answers).
constexpr milliseconds kReapPatience{5000};
constexpr std::int64_t kBytesPerKib = 1024;
// What is read of the program's standard error at one look: a program that writes without end
// must not keep the runner from its limits. The pipe is made to hold as much (MakeErrorPipe).
constexpr std::size_t kErrorBytesPerLook = kErrorPipeBytes;

class Watch {
 public:
  Watch(const WatchedProcesses& processes, const RunLimits& limits)
      : processes_(processes),
        limits_(limits),
        table_(processes.root, processes.by_descent),
        start_(Clock::now()),
        end_handle_(process::OpenEndHandle(processes.ends_run)) {}
  ~Watch() { process::CloseHandle(end_handle_); }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  Watched Run() {
    const Clock::time_point deadline = start_ + milliseconds(limits_.wall_milliseconds);
    Clock::time_point next_look = start_;
    for (;;) {
      ReapEnded();
      if (result_.end || Over()) break;
      // The runner was asked to yield: a test whose program still runs is given up, to run again
      // elsewhere, rather than waited for.
      if (process::YieldRequested()) {
        Stop();
        result_.abandoned = true;
        break;
      }
      Clock::time_point now = Clock::now();
      // The runner looks on its own clock, whatever wakes it: a program that writes a byte to
      // its standard error at every moment must not make it read the process table as often.
      if (now >= next_look) {
        TakeErrorOutput();
        Look();
        now = Clock::now();
        next_look = now + kLookInterval;
      }
      result_.limit = LimitPassedNow(now >= deadline);
      if (result_.limit != LimitPassed::kNone) {
        // The time at the stop: what the killed processes used is then partly reaped twice.
        const std::int64_t at_stop = reaped_microseconds_ + live_microseconds_;
        Stop();
        reaped_microseconds_ = at_stop;
        live_microseconds_ = 0;
        break;
      }
      const auto left =
          std::chrono::duration_cast<milliseconds>(std::min(deadline, next_look) - now);
      // Only the end of the run wakes the runner before its next look; the program's standard
      // error waits in its pipe until then.
      const std::array<int, 2> handles = {end_handle_, processes_.over_handle};
      process::WaitForReadable(handles, std::clamp(left, milliseconds{1}, kLookInterval));
    }
    if (result_.end && processes_.kill_leftovers) KillAndReap();
    // What was reaped since the last look was counted live there too: look again, so that
    // each process counts once, reaped or living.
    if (result_.limit == LimitPassed::kNone) Look();
    const cgroup::BoxGroup* group = processes_.group;
    result_.memory_by_kernel = group != nullptr && group->controllers().memory;
    if (result_.limit == LimitPassed::kNone && group != nullptr &&
        group->ProgramOutOfMemoryKills() > 0) {
      result_.limit = LimitPassed::kMemory;
    }
    TakeErrorOutput();
    result_.ends_run_reaped = ends_run_reaped_;
    result_.wall_milliseconds =
        std::chrono::duration_cast<milliseconds>(Clock::now() - start_).count();
    result_.cpu_microseconds = reaped_microseconds_ + live_microseconds_;
    return result_;
  }

 private:
  bool Over() {
    if (processes_.over_handle < 0) return false;
    const std::array<int, 1> handles = {processes_.over_handle};
    result_.over = !process::WaitForReadable(handles, milliseconds{0}).empty();
    return result_.over;
  }

  // Reaps every child that has ended: the run's own child, and orphans that came back to the
  // runner, whose time is the run's unless a control group counts it.
  void ReapEnded() {
    while (const std::optional<process::Ended> ended = process::ReapIfEnded(-1)) {
      if (processes_.group == nullptr) {
        reaped_microseconds_ += ended->cpu_microseconds;
        result_.peak_resident_kib = std::max(result_.peak_resident_kib, ended->peak_resident_kib);
      }
      if (ended->pid == processes_.ends_run) {
        result_.end = *ended;
        ends_run_reaped_ = true;
      }
      if (ended->pid == processes_.root) root_reaped_ = true;
    }
  }

  void Look() {
    if (file_system_.empty() && processes_.file_system) file_system_ = processes_.file_system();
    if (!file_system_.empty()) file_system_used_ = process::FileSystemUsedBytes(file_system_);
    if (processes_.group != nullptr) {
      LookAtGroup(*processes_.group);
      return;
    }
    std::int64_t ticks = 0;
    std::vector<process::ProcessSample> counted;
    for (const process::ProcessSample& sample : table_.Members()) {
      ticks += sample.children_ticks;
      const bool is_root = sample.pid == processes_.root;
      if (is_root && !processes_.root_uses_time) continue;
      ticks += sample.own_ticks;
      counted.push_back(sample);
    }
    live_microseconds_ = ticks * 1'000'000 / process::TicksPerSecond();
    CountMemory(counted);
  }

  // The program's leaf holds the program's processes only, whatever they did: nobody needs to
  // wait for a process for its time to count.
  void LookAtGroup(const cgroup::BoxGroup& group) {
    if (const std::optional<std::int64_t> cpu = group.ProgramCpuMicroseconds()) {
      live_microseconds_ = *cpu;
    }
    if (group.controllers().memory) {
      // The kernel holds the program to its limit itself; its peak counts every kind of memory.
      result_.peak_resident_kib =
          std::max(result_.peak_resident_kib, group.ProgramPeakBytes() / kBytesPerKib);
      return;
    }
    std::vector<process::ProcessSample> counted;
    for (const pid_t pid : group.ProgramProcesses()) {
      if (const std::optional<process::ProcessSample> sample = process::SampleOf(pid)) {
        counted.push_back(*sample);
      }
    }
    CountMemory(counted);
  }

  // The resident sizes' sum is quick but counts a page shared after a fork once per process;
  // past the limit, the proportional sizes decide. Those are read one process after another,
  // while the program may fork: a parent read before its children were made counts its shared
  // pages whole, and its children their shares too. So a proportional total counts only as far
  // as the one of the look before confirms it.
  void CountMemory(const std::vector<process::ProcessSample>& counted) {
    std::int64_t pages = 0;
    for (const process::ProcessSample& sample : counted) pages += sample.resident_pages;
    std::int64_t total = pages * process::PageBytes();
    if (limits_.memory_bytes > 0 && total > limits_.memory_bytes && counted.size() > 1) {
      std::int64_t kib = 0;
      for (const process::ProcessSample& sample : counted) {
        kib += process::ProportionalSetKib(sample.memory_id)
                   .value_or(sample.resident_pages * process::PageBytes() / kBytesPerKib);
      }
      const std::int64_t proportional = kib * kBytesPerKib;
      total = std::min(proportional, previous_total_);
      previous_total_ = proportional;
    } else {
      previous_total_ = total;
    }
    // The shared objects are read after the resident sizes: a process that unmaps its pages
    // between the two reads (as it ends) would count them twice. So they count only as far as
    // the look before confirms them.
    const std::int64_t shared = SharedBeyondResident(counted);
    total += std::min(shared, previous_shared_);
    previous_shared_ = shared;
    resident_bytes_ = total;
    result_.peak_resident_kib = std::max(result_.peak_resident_kib, total / kBytesPerKib);
  }

  // Shared anonymous memory that no process's resident size holds any more: each object once,
  // at the most seen of it while it is mapped, less what the process with the most of it
  // resident already counts. A program that cannot fork leaves such memory behind as well, by a
  // window it grows over the object, fills and shrinks again.
  std::int64_t SharedBeyondResident(const std::vector<process::ProcessSample>& counted) {
    std::map<process::SharedObject, std::int64_t> objects;
    std::int64_t most_resident_kib = 0;
    for (const process::ProcessSample& sample : counted) {
      const std::map<process::SharedObject, std::int64_t> own =
          process::SharedObjectsOf(sample.memory_id);
      // Most programs map no such object: their status need not be read.
      if (own.empty()) continue;
      for (const auto& [object, size] : own) {
        const auto seen = shared_seen_.find(object);
        std::int64_t& largest = objects[object];
        largest = std::max({largest, size, seen == shared_seen_.end() ? 0 : seen->second});
      }
      most_resident_kib =
          std::max(most_resident_kib, process::SharedResidentKib(sample.memory_id).value_or(0));
    }
    // An object no process maps any more is gone.
    shared_seen_ = objects;
    std::int64_t shared = 0;
    for (const auto& [object, size] : objects) shared += size;
    return std::max<std::int64_t>(0, shared - most_resident_kib * kBytesPerKib);
  }

  LimitPassed LimitPassedNow(bool past_deadline) const {
    if (reaped_microseconds_ + live_microseconds_ > limits_.cpu_microseconds) {
      return LimitPassed::kCpu;
    }
    if (limits_.memory_bytes > 0 && resident_bytes_ > limits_.memory_bytes) {
      return LimitPassed::kMemory;
    }
    if (processes_.file_system_bytes > 0 && file_system_used_ > processes_.file_system_bytes) {
      return LimitPassed::kOutput;
    }
    if (past_deadline) return LimitPassed::kWall;
    return LimitPassed::kNone;
  }

  // Kills the run at a limit; how it ended by itself no longer matters.
  void Stop() {
    KillAndReap();
    result_.end.reset();
  }

  // Kills the root with its namespace or group (or everything in the control group), then the
  // runner's own child, and reaps until nothing of the run is left.
  void KillAndReap() {
    if (processes_.group != nullptr) {
      processes_.group->EndAll(kReapPatience);
      if (!result_.end) process::Kill(processes_.ends_run);
      const Clock::time_point give_up = Clock::now() + kReapPatience;
      while (!result_.end && Clock::now() < give_up) {
        ReapEnded();
        if (result_.end) break;
        const std::array<int, 1> handles = {end_handle_};
        process::WaitForReadable(handles, kLookInterval);
      }
      return;
    }
    KillRoot();
    if (!result_.end) process::Kill(processes_.ends_run);
    const Clock::time_point give_up = Clock::now() + kReapPatience;
    for (;;) {
      ReapEnded();
      const bool gone = result_.end && !RootLives();
      if (gone || Clock::now() >= give_up) break;
      const std::array<int, 1> handles = {end_handle_};
      process::WaitForReadable(handles, kLookInterval);
    }
  }

  // A root that came back to the runner and was reaped has ended; its pid may be another
  // process's by now. Its process group lives on only while it still has members.
  void KillRoot() {
    if (RootLives()) process::Kill(processes_.root, !processes_.by_descent);
  }

  bool RootLives() {
    if (!root_reaped_) return process::Exists(processes_.root, !processes_.by_descent);
    return !processes_.by_descent && !table_.Members().empty();
  }

  void TakeErrorOutput() {
    if (processes_.error_handle >= 0) {
      const std::string more = process::ReadAvailable(processes_.error_handle, kErrorBytesPerLook);
      KeepHead(result_.error_head, more, processes_.error_head_bytes);
      result_.error_bytes += static_cast<std::int64_t>(more.size());
      KeepTail(result_.error_tail, more, processes_.error_tail_bytes);
    }
  }

  const WatchedProcesses& processes_;
  const RunLimits& limits_;
  process::ProcessTable table_;
  Clock::time_point start_;
  int end_handle_;
  Watched result_;
  std::int64_t reaped_microseconds_ = 0;
  std::int64_t live_microseconds_ = 0;
  std::int64_t resident_bytes_ = 0;
  std::string file_system_;            // where the box's file system is reached, once found
  std::int64_t file_system_used_ = 0;  // at the last look, -1 when it could not be seen
  std::int64_t previous_shared_ = 0;   // the shared memory beyond resident of the look before
  std::int64_t previous_total_ = 0;    // the memory total of the look before
  // Each shared object still mapped at the last look, with the most seen of it.
  std::map<process::SharedObject, std::int64_t> shared_seen_;
  bool ends_run_reaped_ = false;
  bool root_reaped_ = false;
};

}  // namespace

Watched WatchRun(const WatchedProcesses& processes, const RunLimits& limits) {
  return Watch(processes, limits).Run();
}

process::Pipe MakeErrorPipe() {
  process::Pipe pipe = process::MakePipe();
  if (pipe.read >= 0) process::EnlargePipe(pipe.read, kErrorPipeBytes);
  return pipe;
}

void KeepTail(std::string& tail, std::string_view more, std::size_t keep) {
  if (more.size() >= keep) {
    tail.assign(more.substr(more.size() - keep));
    return;
  }
  tail.append(more);
  if (tail.size() > keep) tail.erase(0, tail.size() - keep);
}

}  // namespace runner
