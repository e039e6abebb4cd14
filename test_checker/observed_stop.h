// Fatal stops of the kit's readers and checks, observed without ending test_checker's run, and
// named as the programs report them ("run-time error 106").
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "textio/fatal_stop.h"

namespace test_checker {

/// The code of the fatal stop that `step` makes; nothing when it completes.
inline std::optional<textio::IoCode> StopOf(const std::function<void()>& step) {
  const std::optional<textio::FatalStopped> stopped = textio::ObserveStop(step);
  if (!stopped) return std::nullopt;
  return stopped->code;
}

inline std::string ErrorText(textio::IoCode code) {
  char text[32];
  std::snprintf(text, sizeof text, "run-time error %03u", static_cast<unsigned>(code));
  return text;
}

}  // namespace test_checker
