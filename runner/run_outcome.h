// What a run leaves in the stopwatch record and on the progress line: the CPU time in whole
// tenths of a second, cut down, and a marker that is -1 for a run stopped at the limit and
// otherwise the exit status, or 128 + the signal number for a run that a signal ended.
#pragma once

#include <cstdint>
#include <string>

#include "runner/program_run.h"

namespace runner {

inline constexpr std::int32_t kStoppedMarker = -1;
/// A signal n is recorded as 128 + n, as shells report it.
inline constexpr std::int32_t kSignalStatusBase = 128;

/// The CPU time in tenths of a second, cut down; a time beyond 32 bits is the largest value.
std::int32_t ElapsedTenths(const RunOutcome& outcome);
std::int32_t StopwatchMarker(const RunOutcome& outcome);
/// "ok", "time limit", "exit N" or "signal N".
std::string OutcomeText(const RunOutcome& outcome);

}  // namespace runner
