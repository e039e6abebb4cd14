// Ending a run on an unrecoverable error. Standard output is handed over, then the report
// "Runtime error NNN at XXXX:XXXX." and CR LF are written to it, and the process ends with the
// code as exit status. The place names the stop site: four hex digits for the source file, four
// for the line. Text held for other open files is dropped. For the person at the terminal one
// line on standard error then says why (see stop_reason.h). A stop asks for no memory.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "textio/error_codes.h"

namespace textio {

[[noreturn]] void FatalStop(IoCode code, const char* file = __builtin_FILE(),
                            int line = __builtin_LINE());

/// The same, with the reason that the line on standard error gives ("the positions repeat"),
/// for a stop that no failing file step explains.
[[noreturn]] void FatalStopBecause(IoCode code, std::string_view reason,
                                   const char* file = __builtin_FILE(),
                                   int line = __builtin_LINE());

/// The stop of a failed range check: code 201, and "WHAT V is outside LOW..HIGH" as its reason
/// (without WHAT when it is empty).
[[noreturn]] void StopOutOfRange(std::string_view what, std::int64_t value, std::int64_t low,
                                 std::int64_t high, const char* file, int line);

/// A fatal stop with code 201 unless low <= value <= high. Inline, because readers check every
/// value they store; only the stop is out of line.
inline void RangeCheck(std::int64_t value, std::int64_t low, std::int64_t high,
                       const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  if (value < low || value > high) [[unlikely]] {
    StopOutOfRange({}, value, low, high, file, line);
  }
}

/// The same, naming the value in the reason: RangeCheck("the length", length, 1, 10000).
inline void RangeCheck(std::string_view what, std::int64_t value, std::int64_t low,
                       std::int64_t high, const char* file = __builtin_FILE(),
                       int line = __builtin_LINE()) {
  if (value < low || value > high) [[unlikely]] {
    StopOutOfRange(what, value, low, high, file, line);
  }
}

/// The report's exact bytes, CR LF included.
std::string RunTimeErrorReport(IoCode code, const char* file, int line);

/// What FatalStop throws while a FatalStopObserver lives.
struct FatalStopped {
  IoCode code;
  std::string report;
  std::string reason;  // the line for standard error, line end included
};

/// While an instance lives, FatalStop hands standard output over and then throws FatalStopped
/// instead of writing the report and ending the process, so a unit test or a fuzz target sees
/// the stop's code and report, and test_checker reports a jury's fault and goes on. The graders
/// and the solvers never create one.
class FatalStopObserver {
 public:
  FatalStopObserver();
  ~FatalStopObserver();
  FatalStopObserver(const FatalStopObserver&) = delete;
  FatalStopObserver& operator=(const FatalStopObserver&) = delete;
};

/// Runs `step` while a FatalStopObserver lives and hands back the stop it made; nothing when it
/// completed. A stop through CheckIo leaves its code pending; it is taken here, so that nothing
/// of the stop reaches the next step.
std::optional<FatalStopped> ObserveStop(const std::function<void()>& step);

}  // namespace textio
