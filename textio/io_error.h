// The one pending I/O error of a run, shared by every file. A failing file operation stores its
// code there, replacing any earlier one; only TakeIoError clears it. While a code is pending,
// text reads yield 0 (or true) and consume nothing, and text writes write nothing.
#pragma once

#include "textio/error_codes.h"

namespace textio {

/// Stores `code` as the pending error, replacing any code already pending.
void SetIoError(IoCode code);

namespace io_error_detail {
/// The pending code itself: only the routines of this header read or change it.
extern IoCode pending_code;
}  // namespace io_error_detail

/// Inline, because every text read asks it first.
inline bool IoErrorPending() { return io_error_detail::pending_code != kNoError; }

/// Returns the pending code and clears it. Ends an unchecked file step: the caller acts on it.
[[nodiscard]] IoCode TakeIoError();

/// Ends a checked file step: a pending code is a fatal stop with that code, reported at the
/// caller's place.
void CheckIo(const char* file = __builtin_FILE(), int line = __builtin_LINE());

}  // namespace textio
