#include "runner/program_run.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

#include "runner/child_process.h"
#include "runner/group_cpu.h"

namespace runner {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::int64_t kMillisecondsPerTenth = 100;
constexpr std::int64_t kWallLimitFactor = 3;
constexpr std::int64_t kWallGraceMilliseconds = 1000;

// How often the group's CPU time is looked at while nothing ends: a program overshoots its limit
// by at most this much CPU time per running process. An ending child wakes the runner at once.
constexpr milliseconds kPollInterval{20};
// How long stopped processes may take to be reaped before the runner gives up on them (a process
// waiting on a device cannot die before the device answers).
constexpr milliseconds kReapPatience{5000};

std::int64_t Microseconds(const timeval& time) {
  return std::int64_t{time.tv_sec} * 1'000'000 + time.tv_usec;
}

// Keeps SIGCHLD blocked while a run is watched, so that the runner can wait for it with a
// timeout, and restores the caller's mask afterwards.
class ChildSignalScope {
 public:
  ChildSignalScope() {
    // An ignored SIGCHLD would make the kernel reap the children before their time is read.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(SIGCHLD, &default_action, nullptr);
    sigemptyset(&child_signal_);
    sigaddset(&child_signal_, SIGCHLD);
    sigprocmask(SIG_BLOCK, &child_signal_, &caller_mask_);
  }
  ~ChildSignalScope() { sigprocmask(SIG_SETMASK, &caller_mask_, nullptr); }
  ChildSignalScope(const ChildSignalScope&) = delete;
  ChildSignalScope& operator=(const ChildSignalScope&) = delete;

  const sigset_t& caller_mask() const { return caller_mask_; }

  /// Returns when a child changes state or after `timeout`, whichever comes first.
  void WaitForChild(milliseconds timeout) const {
    const timespec wait_time{static_cast<time_t>(timeout.count() / 1000),
                             static_cast<long>(timeout.count() % 1000 * 1'000'000)};
    sigtimedwait(&child_signal_, nullptr, &wait_time);
  }

 private:
  sigset_t child_signal_{};
  sigset_t caller_mask_{};
};

// The processes of one run: the program, the group it leads, and the time of every process
// that the runner has reaped.
class GroupWatch {
 public:
  explicit GroupWatch(pid_t leader) : leader_(leader), live_(leader) {}

  /// Reaps every child that has ended, counting its time and that of the children it reaped.
  void Reap() {
    int status = 0;
    rusage usage{};
    pid_t ended = 0;
    while ((ended = wait4(-1, &status, WNOHANG, &usage)) > 0) {
      reaped_microseconds_ += Microseconds(usage.ru_utime) + Microseconds(usage.ru_stime);
      if (ended == leader_) {
        leader_ended_ = true;
        leader_status_ = status;
      }
    }
  }

  bool LeaderEnded() const { return leader_ended_; }
  int LeaderStatus() const { return leader_status_; }

  std::int64_t CpuMicroseconds() { return reaped_microseconds_ + live_.LiveMicroseconds(); }

  void KillGroup() const { kill(-leader_, SIGKILL); }

  /// Reaps until no process of the group is left, or patience runs out.
  void ReapGroup(const ChildSignalScope& signals) {
    const Clock::time_point give_up = Clock::now() + kReapPatience;
    for (;;) {
      Reap();
      const bool group_gone = kill(-leader_, 0) != 0 && errno == ESRCH;
      if (group_gone || Clock::now() >= give_up) return;
      signals.WaitForChild(kPollInterval);
    }
  }

 private:
  pid_t leader_;
  GroupTimes live_;
  std::int64_t reaped_microseconds_ = 0;
  bool leader_ended_ = false;
  int leader_status_ = 0;
};

// Children that ended after an earlier run (processes that left their group) are not this
// run's: their time is dropped.
void ReapStrays() {
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

RunOutcome Ended(int status, std::int64_t cpu_microseconds) {
  if (WIFSIGNALED(status)) return {Ending::kSignalled, WTERMSIG(status), cpu_microseconds};
  return {Ending::kExited, WEXITSTATUS(status), cpu_microseconds};
}

}  // namespace

std::int64_t CpuLimitMicroseconds(std::int32_t limit_tenths) {
  return std::int64_t{limit_tenths} * kMicrosecondsPerTenth;
}

std::int64_t WallLimitMilliseconds(std::int32_t limit_tenths) {
  return kWallLimitFactor * std::int64_t{limit_tenths} * kMillisecondsPerTenth +
         kWallGraceMilliseconds;
}

RunOutcome RunProgram(const std::vector<std::string>& command, std::int32_t limit_tenths) {
  // Orphaned descendants come back to the runner, which reaps them and counts their time.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  const ChildSignalScope signals;
  ReapStrays();
  const Clock::time_point wall_deadline =
      Clock::now() + milliseconds(WallLimitMilliseconds(limit_tenths));
  const std::int64_t cpu_limit = CpuLimitMicroseconds(limit_tenths);

  const pid_t leader = StartInOwnGroup(command, signals.caller_mask());
  if (leader < 0) return {Ending::kExited, kCannotStart, 0};
  GroupWatch watch(leader);
  bool stopped = false;
  for (;;) {
    watch.Reap();
    if (watch.LeaderEnded()) break;
    const Clock::time_point now = Clock::now();
    if (watch.CpuMicroseconds() > cpu_limit || now >= wall_deadline) {
      stopped = true;
      break;
    }
    const auto left = std::chrono::duration_cast<milliseconds>(wall_deadline - now);
    signals.WaitForChild(std::clamp(left, milliseconds{1}, kPollInterval));
  }
  // Whatever is left of the group, the program itself when it was stopped, goes now.
  watch.KillGroup();
  watch.ReapGroup(signals);
  const std::int64_t cpu = watch.CpuMicroseconds();
  if (stopped) return {Ending::kStopped, 0, cpu};
  return Ended(watch.LeaderStatus(), cpu);
}

}  // namespace runner
