// The driver's steps on this machine, through the process seam.
#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "contest/process_host.h"
#include "process/process.h"

namespace contest {
namespace {

StepEnd EndOf(const process::Ended& ended) {
  StepEnd end;
  end.started = true;
  if (ended.signalled) {
    end.signal = ended.code;
  } else {
    end.exit_status = ended.code;
  }
  return end;
}

class PosixProcessHost : public ProcessHost {
 public:
  PosixProcessHost() {
    // Orphans of the steps (a contestant's program whose runner was killed) come to this
    // process instead of init, so that EndEverything finds them.
    process::BecomeReaperOfDescendants();
  }

  long Start(const StepCommand& step, std::string& failure) override {
    // The files are opened before the step moves to its directory; they close when it started.
    const process::OwnedHandle output(process::OpenOutputFile(step.output.string()));
    if (!output) {
      failure = step.argv[0] + ": " + std::strerror(errno);
      return 0;
    }
    const process::OwnedHandle own_error(
        step.error.empty() ? -1 : process::OpenOutputFile(step.error.string()));
    if (!step.error.empty() && !own_error) {
      failure = step.argv[0] + ": " + std::strerror(errno);
      return 0;
    }
    process::StartRequest request;
    request.command = step.argv;
    request.directory = step.directory.string();
    request.output = output.get();
    request.error = own_error ? own_error.get() : output.get();
    request.own_group = true;
    request.yield_held = step.yields;
    // A driver that crashes leaves no runner behind to write into a pair's folder while the
    // next run uses it.
    request.dies_with_parent = true;
    const process::Started started = process::Start(request);
    if (started.pid < 0) {
      failure = step.argv[0] + ": " + std::strerror(started.exec_error);
      return 0;
    }
    running_.insert(started.pid);
    return started.pid;
  }

  WaitEvent Wait(std::chrono::milliseconds timeout) override {
    const auto deadline = Now() + timeout;
    for (;;) {
      while (const std::optional<process::Ended> ended = process::ReapIfEnded()) {
        // Orphans that came to this process end here too; only the steps are reported.
        if (running_.erase(ended->pid) != 0) {
          return {WaitResult::kStepEnded, ended->pid, EndOf(*ended)};
        }
      }
      const auto left = deadline - Now();
      if (left <= std::chrono::steady_clock::duration::zero()) return {};
      if (signals_.WaitForStop(left)) return {WaitResult::kStopAsked, 0, {}};
    }
  }

  void AskToEnd(long id) override { process::AskToEnd(static_cast<pid_t>(id), true); }
  // The runner alone: the processes of its box are its own business.
  void AskToYield(long id) override { process::AskToYield(static_cast<pid_t>(id)); }

  void EndEverything() override {
    for (const pid_t pid : running_) process::Kill(pid, true);
    running_.clear();
    process::EndAllChildren();
  }

  std::chrono::steady_clock::time_point Now() override { return std::chrono::steady_clock::now(); }

 private:
  // Held from the first step on, so that a Ctrl-C between two waits is not lost.
  process::HeldStopSignals signals_;
  std::set<pid_t> running_;
};

}  // namespace

std::unique_ptr<ProcessHost> MakePosixProcessHost() { return std::make_unique<PosixProcessHost>(); }

}  // namespace contest
