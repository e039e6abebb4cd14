// The one seam between the driver and the processes it starts: each step of a job (timing_runner,
// then the grader) runs in a process group of its own, so that a stop reaches everything the step
// started. The POSIX host also takes over the processes that a step leaves behind, so that the
// driver can end them all; a test double plays steps in virtual time.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace contest {

struct StepCommand {
  std::vector<std::string> argv;  // argv[0] a path
  std::filesystem::path directory;
  std::filesystem::path output;  // standard output; standard input reads /dev/null
  std::filesystem::path error;   // standard error; empty: the file of standard output
  /// A runner that may be asked to yield: it holds the request from its start.
  bool yields = false;
};

struct StepEnd {
  bool started = false;
  int exit_status = -1;  // when it exited
  int signal = 0;        // the signal that ended it, when one did
  std::string failure;   // why it could not be started
  bool Succeeded() const { return started && signal == 0 && exit_status == 0; }
};

enum class WaitResult { kStepEnded, kStopAsked, kTimedOut };

struct WaitEvent {
  WaitResult result = WaitResult::kTimedOut;
  long id = 0;  // the step that ended
  StepEnd end;
};

class ProcessHost {
 public:
  virtual ~ProcessHost() = default;

  /// Starts the step; returns its id (above 0), or 0 with `failure` telling why it could not be
  /// started.
  virtual long Start(const StepCommand& step, std::string& failure) = 0;
  /// Waits until a started step ends, a stop is asked for (Ctrl-C, a hang-up, a termination
  /// request) or `timeout` has passed. Each step's end is reported once.
  virtual WaitEvent Wait(std::chrono::milliseconds timeout) = 0;
  /// Asks every process of the step's group to end, so that a runner can clean its box up.
  virtual void AskToEnd(long id) = 0;
  /// Asks the step's own process, a runner, to yield: to end well at once, after the last test
  /// it finished, leaving the rest.
  virtual void AskToYield(long id) = 0;
  /// Kills every process started by this one, and whatever they started, and waits for them all.
  virtual void EndEverything() = 0;
  virtual std::chrono::steady_clock::time_point Now() = 0;
};

/// The host of this machine. While it lives, the signals that ask for a stop are held for Wait.
std::unique_ptr<ProcessHost> MakePosixProcessHost();

}  // namespace contest
