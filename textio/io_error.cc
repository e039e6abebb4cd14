#include "textio/io_error.h"

#include "textio/fatal_stop.h"

namespace textio {
namespace {

IoCode pending_code = kNoError;

}  // namespace

void SetIoError(IoCode code) { pending_code = code; }

bool IoErrorPending() { return pending_code != kNoError; }

IoCode TakeIoError() {
  const IoCode code = pending_code;
  pending_code = kNoError;
  return code;
}

void CheckIo(const char* file, int line) {
  if (pending_code != kNoError) FatalStop(pending_code, file, line);
}

}  // namespace textio
