/*
 * Renders a run's details for their different readers: numbers for the stopwatch record, a short
 * outcome for the progress line and key-value lines for the details file. Both texts take their
 * status words from one table, while the marker folds status, signal and exit code into a single
 * number. The functions share no state and can be called in any order.
 */
#include "runner/run_details.h"

#include <algorithm>
#include <limits>

#include "process/process.h"
#include "stopwatch/stopwatch_record.h"

namespace runner {
namespace {

// The outcome's word in the progress line, and the status in the details file.
struct StatusNames {
  const char* progress;
  const char* details;
};

// Without a default case, a compiler can warn about a status that has no names yet.
StatusNames NamesOf(RunStatus status) {
  switch (status) {
    case RunStatus::kOk:
      return {"ok", "ok"};
    case RunStatus::kTimeLimit:
      return {"time limit", "time-limit"};
    case RunStatus::kWallLimit:
      return {"wall limit", "wall-limit"};
    case RunStatus::kMemoryLimit:
      return {"memory limit", "memory-limit"};
    case RunStatus::kOutputLimit:
      return {"output limit", "output-limit"};
    case RunStatus::kExit:
      return {"exit", "exit"};
    case RunStatus::kSignal:
      return {"signal", "signal"};
    case RunStatus::kCannotStart:
      break;
  }
  return {"cannot start", "cannot-start"};
}

}  // namespace

std::int32_t ElapsedTenths(const RunDetails& details) {
  const std::int64_t tenths =
      std::max<std::int64_t>(details.cpu_microseconds, 0) / kMicrosecondsPerTenth;
  // Capped before the cast, since a larger count would not fit in 32 bits.
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(tenths, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t StopwatchMarker(const RunDetails& details) {
  if (details.status == RunStatus::kTimeLimit || details.status == RunStatus::kWallLimit) {
    return stopwatch::kStoppedAtLimit;
  }
  // Such a run has neither signal nor exit code, so without this line its marker would be 0, as
  // for success.
  if (details.status == RunStatus::kCannotStart) return process::kCannotStart;
  if (details.signal) return stopwatch::kSignalMarkerBase + *details.signal;
  return details.exit_code.value_or(0);
}

std::string OutcomeText(const RunDetails& details) {
  const std::string word = NamesOf(details.status).progress;
  // The exit code must be set when the status is kExit, as the signal must be for kSignal below;
  // Classify sets each along with its status.
  if (details.status == RunStatus::kExit) return word + " " + std::to_string(*details.exit_code);
  if (details.status == RunStatus::kSignal) return word + " " + std::to_string(*details.signal);
  return word;
}

std::string DetailsText(const RunDetails& details) {
  std::string text = std::string("status: ") + NamesOf(details.status).details + "\n";
  text += "cpu-ms: " + std::to_string(details.cpu_microseconds / 1000) + "\n";
  text += "wall-ms: " + std::to_string(details.wall_milliseconds) + "\n";
  text += "memory-kib: " + std::to_string(details.memory_kib) + "\n";
  if (details.exit_code) text += "exit-code: " + std::to_string(*details.exit_code) + "\n";
  if (details.signal) text += "signal: " + std::to_string(*details.signal) + "\n";
  if (!details.message.empty()) {
    std::string line = details.message;
    // A line break inside the message would start a new line that could be read as another key.
    std::replace(line.begin(), line.end(), '\n', ' ');
    text += "message: " + line + "\n";
  }
  return text;
}

}  // namespace runner
