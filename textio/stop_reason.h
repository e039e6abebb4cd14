// Why a run stops, in words for the person at the terminal. A failing file step leaves a note
// beside the pending I/O error: what the program was doing ("cannot open the jury's answer"),
// the file as the host looked it up, and the host's reason. A fatal stop turns the note, or for
// a stop without one (a range check, an overflow, a failed memory request) the innermost
// activity and the stop's own reason, into one line on standard error:
// "route_grader: cannot open the jury's answer tests/KELPA1.KI: no such file (run-time error 2)".
// Standard output keeps the exact report. Nothing here allocates memory, so that a stop for lack
// of memory can still say why.
#pragma once

#include <cstdint>
#include <string_view>

#include "textio/error_codes.h"

namespace textio {

class TextFile;

/// The name that every reason line and warning begins with; argument 0 sets it when the
/// program does not. The text must live for the whole run (a literal, or argument 0).
void SetProgramName(std::string_view name);
std::string_view ProgramName();

/// Sets the pending error to `code` (as SetIoError does) and notes why: the program could not
/// `operation` ("open", "create", "read", "write", "close") the file of `role` ("the jury's
/// answer") named `kit_name`. When the host noted the failure, its name and reason are used;
/// otherwise the name as the host spells it and `reason`, or the code's own description.
void SetFileError(IoCode code, std::string_view operation, std::string_view role,
                  std::string_view kit_name, std::string_view reason = {});

/// Drops the note; SetIoError calls it, since a code set without a note has none.
void ForgetFailureNote();

/// While an instance lives, a stop without a note of its own says that the program could not
/// `operation` the `file`: a range check while a test input is read names that file.
class Activity {
 public:
  Activity(std::string_view operation, const TextFile& file);
  ~Activity();
  Activity(const Activity&) = delete;
  Activity& operator=(const Activity&) = delete;

 private:
  friend std::string_view ReasonLine(IoCode, std::string_view);
  std::string_view operation_;
  const TextFile* file_;
  Activity* outer_;
};

/// The reason line of a stop with `code`, ended by a line end: the note when it belongs to this
/// code; otherwise the innermost activity, then `reason` (or the code's description). The text
/// lives until the next call.
std::string_view ReasonLine(IoCode code, std::string_view reason = {});

/// What a code means, for a stop that has no better reason: "no such file", "out of memory".
std::string_view CodeDescription(IoCode code);

/// "<program>: warning: <text>" and a line end on standard error.
void Warn(std::string_view text);

/// The text as a person can read it in a line: bytes outside 0x20..0x7E as \xNN, and at most
/// `limit` bytes of it, written into `into` (which holds 4 * limit + 1 bytes).
std::string_view Printable(std::string_view text, char* into, std::size_t limit);

}  // namespace textio
