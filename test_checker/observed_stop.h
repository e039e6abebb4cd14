// Fatal stops of the kit's readers and checks, observed without ending test_checker's run, and
// named as the programs report them ("run-time error 106").
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "textio/fatal_stop.h"
#include "textio/io_error.h"

namespace test_checker {

/// The code of the fatal stop that `step` makes; nothing when it completes.
template <typename Step>
std::optional<textio::IoCode> StopOf(Step&& step) {
  const textio::FatalStopObserver observer;
  try {
    step();
  } catch (const textio::FatalStopped& stopped) {
    static_cast<void>(textio::TakeIoError());  // nothing of the stop may reach the next step
    return stopped.code;
  }
  return std::nullopt;
}

inline std::string ErrorText(textio::IoCode code) {
  char text[32];
  std::snprintf(text, sizeof text, "run-time error %03u", static_cast<unsigned>(code));
  return text;
}

}  // namespace test_checker
