// Overflow-checked 32-bit signed arithmetic for the solver. Every addition and subtraction of
// the solver, on costs and on point indices alike, goes through these: a result that does not
// fit 32 bits stops the run with code 215, reported at the caller's place.
#pragma once

#include <cstdint>

namespace solver {

/// a + b, or a fatal stop with code 215 when the sum leaves the 32-bit signed range.
std::int32_t CheckedAdd(std::int32_t a, std::int32_t b, const char* file = __builtin_FILE(),
                        int line = __builtin_LINE());

/// a - b, or a fatal stop with code 215 when the difference leaves the 32-bit signed range.
std::int32_t CheckedSubtract(std::int32_t a, std::int32_t b, const char* file = __builtin_FILE(),
                             int line = __builtin_LINE());

}  // namespace solver
