// The kit's run-time error codes. A code is what the pending I/O error holds, what the run-time
// error report shows and what a fatal stop leaves as the exit status.
#pragma once

#include <cstdint>

namespace textio {

using IoCode = std::uint16_t;

inline constexpr IoCode kNoError = 0;
inline constexpr IoCode kFileNotFound = 2;
inline constexpr IoCode kPathNotFound = 3;
inline constexpr IoCode kTooManyOpenFiles = 4;
inline constexpr IoCode kAccessDenied = 5;
inline constexpr IoCode kDiskReadError = 100;   // a record file ends inside a record
inline constexpr IoCode kDiskWriteError = 101;  // the host took fewer bytes than it was given
inline constexpr IoCode kFileNotOpen = 103;
inline constexpr IoCode kInvalidNumber = 106;
inline constexpr IoCode kWriteProtected = 150;
inline constexpr IoCode kDriveNotReady = 152;
inline constexpr IoCode kWriteFault = 160;
inline constexpr IoCode kReadFault = 161;
inline constexpr IoCode kGeneralFailure = 162;
inline constexpr IoCode kRangeCheck = 201;
inline constexpr IoCode kHeapOverflow = 203;
inline constexpr IoCode kArithmeticOverflow = 215;

}  // namespace textio
