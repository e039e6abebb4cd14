/*
 * Reduces an outcome to a time in tenths, a marker and a progress text; the ending decides how its
 * code is read, and a stopped run's code is ignored.
 */
#include "runner/run_outcome.h"

#include <algorithm>
#include <limits>

namespace runner {

std::int32_t ElapsedTenths(const RunOutcome& outcome) {
  // A negative time counts as 0, and 299,999 microseconds give 2 tenths.
  const std::int64_t tenths =
      std::max<std::int64_t>(outcome.cpu_microseconds, 0) / kMicrosecondsPerTenth;
  // The cap precedes the narrowing cast, which could otherwise change the value.
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(tenths, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t StopwatchMarker(const RunOutcome& outcome) {
  switch (outcome.ending) {
    case Ending::kStopped:
      return kStoppedMarker;
    case Ending::kSignalled:
      return kSignalStatusBase + outcome.code;
    case Ending::kExited:
      break;
  }
  return outcome.code;
}

std::string OutcomeText(const RunOutcome& outcome) {
  switch (outcome.ending) {
    case Ending::kStopped:
      return "time limit";
    case Ending::kSignalled:
      return "signal " + std::to_string(outcome.code);
    case Ending::kExited:
      break;
  }
  return outcome.code == 0 ? "ok" : "exit " + std::to_string(outcome.code);
}

}  // namespace runner
