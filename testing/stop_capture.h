// Test support for fatal stops, in the short words the tests use: the stop one step made, as
// textio::ObserveStop hands it back, or only its code, so that a test compares the stop's code,
// report or reason.
#pragma once

#include <functional>
#include <optional>

#include "textio/fatal_stop.h"

namespace kit_testing {

/// The stop that `step` made; nothing when it completed.
std::optional<textio::FatalStopped> StopOf(const std::function<void()>& step);

/// The code of the stop that `step` made; 0 (kNoError) when it completed.
textio::IoCode StopCode(const std::function<void()>& step);

}  // namespace kit_testing
