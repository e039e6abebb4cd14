/*
 * Runs a step and reduces the fatal stop it made to a code.
 */
#include "testing/stop_capture.h"

namespace kit_testing {

std::optional<textio::FatalStopped> StopOf(const std::function<void()>& step) {
  return textio::ObserveStop(step);
}

textio::IoCode StopCode(const std::function<void()>& step) {
  const std::optional<textio::FatalStopped> stopped = StopOf(step);
  // A stop carrying kNoError would look like completion.
  return stopped ? stopped->code : textio::kNoError;
}

}  // namespace kit_testing
