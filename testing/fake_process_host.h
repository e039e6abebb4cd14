// Test support: the driver's process host played in virtual time. Nothing is started: each step
// is played by a function the test gives (how long it takes, how it ends, what files it leaves),
// the clock moves only when a wait does, and a stop can be planted at a moment of its own.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "contest/process_host.h"

namespace kit_testing {

/// How a step plays out.
struct PlayedStep {
  std::chrono::milliseconds takes{0};
  int exit_status = 0;
  std::string failure;  // not empty: the step cannot be started, for this reason
};

class FakeProcessHost final : public contest::ProcessHost {
 public:
  /// Plays a step when it starts; it may write the files the step would leave.
  using Play = std::function<PlayedStep(const contest::StepCommand&)>;

  /// Without a play, a step's argv is {name, the milliseconds it takes, its exit status}, and
  /// a step named "missing" cannot be started.
  explicit FakeProcessHost(Play play = {});

  struct Step {
    contest::StepCommand command;
    std::chrono::milliseconds start{};
    std::chrono::milliseconds end{};
    int exit_status = 0;
    bool asked = false;  // asked to end: it ends 10 ms later, by SIGTERM
    bool done = false;
    std::vector<std::chrono::milliseconds> test_ends;
    bool yield_asked = false;
  };

  long Start(const contest::StepCommand& step, std::string& failure) override;
  contest::WaitEvent Wait(std::chrono::milliseconds timeout) override;
  void AskToEnd(long id) override;
  void AskToYield(long id) override;
  /// How many of the step's tests have ended by now.
  int TestsDone(long id) const;
  void EndEverything() override;
  std::chrono::steady_clock::time_point Now() override;

  /// The most steps running at any moment.
  int MostAtOnce() const;

  /// Every step started, by id from 1.
  std::map<long, Step> steps;
  /// For a runner's step: when each of its tests ends, from its start; asked to yield, it ends
  /// 1 ms later, well, with the tests that ended by then. None: a step that has no tests.
  std::function<std::vector<std::chrono::milliseconds>(const contest::StepCommand&)> tests;
  /// A stop asked for at this moment.
  std::optional<std::chrono::milliseconds> stop_at;
  std::chrono::milliseconds now{0};
  int ended_everything = 0;

 private:
  Play play_;
  long last_id_ = 0;
};

}  // namespace kit_testing
