/*
 * Failed checks all end in Require, which prints one line on standard error and traps, so code
 * after a failed check is not reached. The RequireEqual pair return at once on a match and
 * otherwise build the message, byte strings going through Visible. RequireReportForm tests the
 * wording of a stop's report before it hands the code to RequireKnownCode.
 */
#include "fuzz/support/fuzz_check.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace fuzzing {

void Require(bool holds, std::string_view what) {
  if (holds) return;
  // A view need not end in a zero byte, so its length goes along as the precision.
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  __builtin_trap();
}

std::string Visible(std::string_view bytes) {
  // Enough to see the fault; the whole input is in the file libFuzzer writes.
  constexpr std::size_t kShownBytes = 120;
  std::string shown;
  if (bytes.size() > kShownBytes) {
    // The size is noted before the cut: 500 bytes show as "(500 bytes) " and the first 120.
    shown = "(" + std::to_string(bytes.size()) + " bytes) ";
    bytes = bytes.substr(0, kShownBytes);
  }
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // A backslash is escaped too, as \x5C, so that it cannot pass for the start of an escape.
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      shown += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    }
  }
  return shown;
}

// The message is built only for a failure: these run millions of times a second.
void RequireEqual(std::string_view actual, std::string_view expected, std::string_view what) {
  if (actual == expected) return;
  Require(false, std::string(what) + ": got \"" + Visible(actual) + "\", expected \"" +
                     Visible(expected) + "\"");
}

void RequireEqual(long long actual, long long expected, std::string_view what) {
  if (actual == expected) return;
  Require(false, std::string(what) + ": got " + std::to_string(actual) + ", expected " +
                     std::to_string(expected));
}

void RequireKnownCode(textio::IoCode code) {
  constexpr std::array<textio::IoCode, 16> kKnownCodes = {
      textio::kFileNotFound,      textio::kPathNotFound,  textio::kTooManyOpenFiles,
      textio::kAccessDenied,      textio::kDiskReadError, textio::kDiskWriteError,
      textio::kFileNotOpen,       textio::kInvalidNumber, textio::kWriteProtected,
      textio::kDriveNotReady,     textio::kWriteFault,    textio::kReadFault,
      textio::kGeneralFailure,    textio::kRangeCheck,    textio::kHeapOverflow,
      textio::kArithmeticOverflow};
  Require(std::find(kKnownCodes.begin(), kKnownCodes.end(), code) != kKnownCodes.end(),
          "unknown run-time error code " + std::to_string(code));
}

void RequireReportForm(const textio::FatalStopped& stop) {
  const std::string& report = stop.report;
  char code[4];
  std::snprintf(code, sizeof code, "%03u", static_cast<unsigned>(stop.code) % 1000);
  // "Runtime error " NNN " at " XXXX ":" XXXX "." CR LF
  constexpr std::size_t kReportLength = 14 + 3 + 4 + 9 + 1 + 2;
  // The length, 33, is tested first: on a shorter report the later compare and index calls could
  // reach past its end.
  bool form = report.size() == kReportLength && report.starts_with("Runtime error ") &&
              report.compare(14, 3, code) == 0 && report.compare(17, 4, " at ") == 0 &&
              report[25] == ':' && report.ends_with(".\r\n");
  // This loop runs even when the form has already failed, hence the bound check; 'x' is no
  // upper-case hexadecimal digit, so a missing place fails.
  for (const std::size_t at : {21, 22, 23, 24, 26, 27, 28, 29}) {
    const char c = at < report.size() ? report[at] : 'x';
    form = form && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
  }
  Require(form, "run-time error report \"" + Visible(report) + "\"");
  RequireKnownCode(stop.code);
}

}  // namespace fuzzing
