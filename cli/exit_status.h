// The exit statuses of the kit's own programs (timing_runner, route_solver, test_checker,
// contest_runner), one meaning each, after sysexits.h, so that a script can tell the jury's
// findings from a mistake in the command, a missing file, a machine that cannot do the work and a
// run that another one keeps busy. The contract's programs keep their own codes.
#pragma once

#include <sysexits.h>

namespace exit_status {

/// The work is done.
inline constexpr int kDone = 0;
/// The work is done, but something the jury must look at failed: a pair of a contest, a test of
/// a test set.
inline constexpr int kFindings = 1;
/// A mistake in the command line.
inline constexpr int kUsage = EX_USAGE;
/// A mistake in a file the jury wrote (a contest file).
inline constexpr int kDataError = EX_DATAERR;
/// A file or folder named on the command line is not there.
inline constexpr int kNoInput = EX_NOINPUT;
/// This machine cannot do it: no box can be made, a program the work needs is missing.
inline constexpr int kUnavailable = EX_UNAVAILABLE;
/// The results cannot be written.
inline constexpr int kCannotWrite = EX_CANTCREAT;
/// Busy: another run holds a lock this one needs; the same command may succeed later.
inline constexpr int kBusy = EX_TEMPFAIL;
/// Stopped on request (Ctrl-C, SIGTERM) as a shell reports SIGINT; the same command goes on.
inline constexpr int kStopped = 128 + 2;

static_assert(kUsage == 64 && kDataError == 65 && kNoInput == 66 && kUnavailable == 69 &&
                  kCannotWrite == 73 && kBusy == 75,
              "the manual pages and the README name these numbers");

}  // namespace exit_status
