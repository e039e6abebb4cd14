// Test support for fatal stops: runs one step while a FatalStopObserver lives and hands back the
// stop it made, so that a test compares the stop's code, report or reason. A stop through
// CheckIo leaves its code pending; it is taken here, so that the next step starts clean.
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
