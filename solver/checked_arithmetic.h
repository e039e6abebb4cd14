// Overflow-checked 32-bit signed arithmetic for the solver. Every addition and subtraction of
// the solver, on costs and on point indices alike, goes through these: a result that does not
// fit 32 bits stops the run with code 215, reported at the caller's place. They are inline
// because the solver's inner loop makes one checked addition per candidate split: the test
// itself is one branch, and only the stop is out of line.
#pragma once

#include <cstdint>

namespace solver {

/// The fatal stop with code 215 at the given place.
[[noreturn]] void StopOnOverflow(const char* file, int line);

/// a + b, or a fatal stop with code 215 when the sum leaves the 32-bit signed range.
inline std::int32_t CheckedAdd(std::int32_t a, std::int32_t b, const char* file = __builtin_FILE(),
                               int line = __builtin_LINE()) {
  std::int32_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) [[unlikely]] {
    StopOnOverflow(file, line);
  }
  return sum;
}

/// a - b, or a fatal stop with code 215 when the difference leaves the 32-bit signed range.
inline std::int32_t CheckedSubtract(std::int32_t a, std::int32_t b,
                                    const char* file = __builtin_FILE(),
                                    int line = __builtin_LINE()) {
  std::int32_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) [[unlikely]] {
    StopOnOverflow(file, line);
  }
  return difference;
}

}  // namespace solver
