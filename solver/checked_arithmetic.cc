#include "solver/checked_arithmetic.h"

#include "textio/error_codes.h"
#include "textio/fatal_stop.h"

namespace solver {

std::int32_t CheckedAdd(std::int32_t a, std::int32_t b, const char* file, int line) {
  std::int32_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    textio::FatalStop(textio::kArithmeticOverflow, file, line);
  }
  return sum;
}

std::int32_t CheckedSubtract(std::int32_t a, std::int32_t b, const char* file, int line) {
  std::int32_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) {
    textio::FatalStop(textio::kArithmeticOverflow, file, line);
  }
  return difference;
}

}  // namespace solver
