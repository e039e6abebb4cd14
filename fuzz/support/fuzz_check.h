// How a fuzz target reports a fault: a short line on standard error naming what went wrong,
// then a trap, which libFuzzer records as a crash together with the input that caused it.
#pragma once

#include <string>
#include <string_view>

#include "textio/fatal_stop.h"

namespace fuzzing {

/// Traps unless `holds`.
void Require(bool holds, std::string_view what);

/// Traps when the two differ, showing both.
void RequireEqual(std::string_view actual, std::string_view expected, std::string_view what);
void RequireEqual(long long actual, long long expected, std::string_view what);

/// Traps unless the report of the stop is "Runtime error NNN at XXXX:XXXX." and CR LF, with
/// NNN the stop's code.
void RequireReportForm(const textio::FatalStopped& stop);

/// Traps unless `code` is one of the kit's run-time error codes.
void RequireKnownCode(textio::IoCode code);

/// Printable form of bytes for a failure message, cut after its first bytes.
std::string Visible(std::string_view bytes);

}  // namespace fuzzing
