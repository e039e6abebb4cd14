/*
 * Keeps the pending code behind store, take and check routines.
 */
#include "textio/io_error.h"

#include "textio/fatal_stop.h"
#include "textio/stop_reason.h"

namespace textio {

IoCode io_error_detail::pending_code = kNoError;

using io_error_detail::pending_code;

void SetIoError(IoCode code) {
  pending_code = code;
  // A note left by an earlier failure would not belong to the new code.
  ForgetFailureNote();
}

IoCode TakeIoError() {
  const IoCode code = pending_code;
  pending_code = kNoError;
  return code;
}

void CheckIo(const char* file, int line) {
  if (pending_code != kNoError) FatalStop(pending_code, file, line);
}

}  // namespace textio
