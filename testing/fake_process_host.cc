/*
 * Start records each step in `steps` with its end already worked out from the virtual clock, and
 * Wait moves `now` to whichever comes first: the earliest end, the planted stop or the timeout.
 * AskToEnd and AskToYield only bring a recorded end forward, so their effect shows at a later
 * Wait. Done steps stay in the map, which lets TestsDone and MostAtOnce look back over the whole
 * run.
 */
#include "testing/fake_process_host.h"

#include <algorithm>
#include <utility>

namespace kit_testing {
namespace {

using std::chrono::milliseconds;

PlayedStep PlayFromArguments(const contest::StepCommand& step) {
  PlayedStep played;
  // Checked before the numbers are parsed, so a "missing" step needs no further arguments.
  if (step.argv[0] == "missing") {
    played.failure = "missing: No such file or directory";
    return played;
  }
  played.takes = milliseconds(std::stoi(step.argv[1]));
  played.exit_status = std::stoi(step.argv[2]);
  return played;
}

}  // namespace

FakeProcessHost::FakeProcessHost(Play play)
    : play_(play ? std::move(play) : Play(PlayFromArguments)) {}

long FakeProcessHost::Start(const contest::StepCommand& step, std::string& failure) {
  const PlayedStep played = play_(step);
  if (!played.failure.empty()) {
    failure = played.failure;
    // A step that cannot start uses up no id and leaves no record; Wait relies on 0 never being a
    // step's id.
    return 0;
  }
  // The values follow the order of Step's fields, so a field added or moved there must be matched
  // here.
  steps[++last_id_] = {step,
                       now,
                       now + played.takes,
                       played.exit_status,
                       false,
                       false,
                       tests ? tests(step) : std::vector<milliseconds>{},
                       false};
  return last_id_;
}

contest::WaitEvent FakeProcessHost::Wait(milliseconds timeout) {
  long next = 0;
  for (const auto& [id, step] : steps) {
    // The strict comparison gives steps that end at the same moment in order of id.
    if (!step.done && (next == 0 || step.end < steps[next].end)) next = id;
  }
  const milliseconds until = now + timeout;
  // A stop at the very moment a step ends waits its turn: the step's end is reported first. The
  // stop is then cleared when given, so it is reported once.
  if (stop_at && *stop_at <= until && (next == 0 || *stop_at < steps[next].end)) {
    now = *stop_at;
    stop_at.reset();
    return {contest::WaitResult::kStopAsked, 0, {}};
  }
  // An end exactly at the timeout still counts. From 0 with a timeout of 40, a step ending at 40
  // is reported, while one ending at 41 leaves the clock at 40 and an empty event.
  if (next == 0 || steps[next].end > until) {
    now = until;
    return {};
  }
  Step& step = steps[next];
  now = step.end;
  step.done = true;
  contest::StepEnd end;
  end.started = true;
  end.exit_status = step.exit_status;
  if (step.asked) {
    end.exit_status = -1;
    end.signal = 15;
  }
  return {contest::WaitResult::kStepEnded, next, end};
}

void FakeProcessHost::AskToEnd(long id) {
  steps[id].asked = true;
  // The minimum keeps a step with less than 10 ms left at its own end, though Wait still reports
  // it as ended by signal 15.
  steps[id].end = std::min(steps[id].end, now + milliseconds(10));
}

void FakeProcessHost::AskToYield(long id) {
  Step& step = steps[id];
  step.yield_asked = true;
  step.end = std::min(step.end, now + milliseconds(1));
}

int FakeProcessHost::TestsDone(long id) const {
  const Step& step = steps.at(id);
  // Tests past a shortened end never count. A step started at 100 with tests ending after 20, 40
  // and 60, asked to yield at 145, ends at 146 and stays at 2 tests done.
  const milliseconds until = std::min(now, step.end);
  return static_cast<int>(
      std::count_if(step.test_ends.begin(), step.test_ends.end(),
                    [&](milliseconds end) { return step.start + end <= until; }));
}

void FakeProcessHost::EndEverything() {
  ++ended_everything;
  for (auto& [id, step] : steps) step.done = true;
}

std::chrono::steady_clock::time_point FakeProcessHost::Now() {
  return std::chrono::steady_clock::time_point(now);
}

int FakeProcessHost::MostAtOnce() const {
  int most = 0;
  for (const auto& [id, step] : steps) {
    int at_once = 0;
    for (const auto& [other_id, other] : steps) {
      // The number running rises only when a step starts, so looking at the start moments is
      // enough. The end is exclusive: a step starting at 50 does not overlap one that ended at 50.
      at_once += other.start <= step.start && step.start < other.end;
    }
    most = std::max(most, at_once);
  }
  return most;
}

}  // namespace kit_testing
