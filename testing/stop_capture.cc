#include "testing/stop_capture.h"

#include "textio/io_error.h"

namespace kit_testing {

std::optional<textio::FatalStopped> StopOf(const std::function<void()>& step) {
  const textio::FatalStopObserver observer;
  try {
    step();
  } catch (const textio::FatalStopped& stopped) {
    static_cast<void>(textio::TakeIoError());
    return stopped;
  }
  return std::nullopt;
}

textio::IoCode StopCode(const std::function<void()>& step) {
  const std::optional<textio::FatalStopped> stopped = StopOf(step);
  return stopped ? stopped->code : textio::kNoError;
}

}  // namespace kit_testing
