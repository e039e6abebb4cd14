/*
 * Ends an overflowing calculation with the arithmetic overflow code, reported at the caller's
 * place.
 */
#include "solver/checked_arithmetic.h"

#include "textio/error_codes.h"
#include "textio/fatal_stop.h"

namespace solver {

void StopOnOverflow(const char* file, int line) {
  textio::FatalStop(textio::kArithmeticOverflow, file, line);
}

}  // namespace solver
