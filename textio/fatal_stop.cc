#include "textio/fatal_stop.h"

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "textio/host.h"
#include "textio/io_error.h"
#include "textio/stop_reason.h"
#include "textio/text_file.h"

namespace textio {
namespace {

int observers = 0;
bool stopping = false;

// The place's first half identifies the source file by a hash of its base name, so that the
// same code reports the same place whatever directory it was built in.
std::uint16_t SourceFileId(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261U;  // 32-bit FNV-1a
  for (const char c : path) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619U;
  }
  return static_cast<std::uint16_t>(hash ^ (hash >> 16));
}

// "Runtime error NNN at XXXX:XXXX." and CR LF, in a buffer of the caller's: no memory is asked
// for, since a failed memory request ends here too.
struct Report {
  char bytes[48];
  std::string_view text;
};

void FormatReport(IoCode code, const char* file, int line, Report& report) {
  const int size =
      std::snprintf(report.bytes, sizeof report.bytes, "Runtime error %03u at %04X:%04X.\r\n",
                    static_cast<unsigned>(code), static_cast<unsigned>(SourceFileId(file)),
                    static_cast<unsigned>(line) & 0xFFFFU);
  report.text = std::string_view(report.bytes, static_cast<std::size_t>(size));
}

[[noreturn]] void Stop(IoCode code, std::string_view reason, const char* file, int line) {
  // A stop inside a stop (the heap failing while standard output is handed over) ends at once.
  if (stopping && observers == 0) std::_Exit(code);
  stopping = true;
  HandOverStandardOutput();
  Report report;
  FormatReport(code, file, line, report);
  const std::string_view reason_line = ReasonLine(code, reason);
  if (observers > 0) {
    stopping = false;
    throw FatalStopped{code, std::string(report.text), std::string(reason_line)};
  }
  // Nothing is left to report a failure of the report itself to: the exit status still tells.
  static_cast<void>(CurrentHost().Write(
      kStandardOutputHandle,
      {reinterpret_cast<const std::uint8_t*>(report.text.data()), report.text.size()}));
  // After the report, so that on a terminal the report still ends the console's line.
  WriteStandardError(reason_line);
  // _Exit: text held for other open files is dropped, and no destructor runs after a stop.
  std::_Exit(code);
}

}  // namespace

std::string RunTimeErrorReport(IoCode code, const char* file, int line) {
  Report report;
  FormatReport(code, file, line, report);
  return std::string(report.text);
}

void FatalStop(IoCode code, const char* file, int line) { Stop(code, {}, file, line); }

void FatalStopBecause(IoCode code, std::string_view reason, const char* file, int line) {
  Stop(code, reason, file, line);
}

void StopOutOfRange(std::string_view what, std::int64_t value, std::int64_t low, std::int64_t high,
                    const char* file, int line) {
  char reason[160];
  std::snprintf(reason, sizeof reason, "%.*s%s%lld is outside %lld..%lld",
                static_cast<int>(what.size()), what.data(), what.empty() ? "" : " ",
                static_cast<long long>(value), static_cast<long long>(low),
                static_cast<long long>(high));
  Stop(kRangeCheck, reason, file, line);
}

FatalStopObserver::FatalStopObserver() { ++observers; }
FatalStopObserver::~FatalStopObserver() { --observers; }

std::optional<FatalStopped> ObserveStop(const std::function<void()>& step) {
  const FatalStopObserver observer;
  try {
    step();
  } catch (const FatalStopped& stopped) {
    static_cast<void>(TakeIoError());
    return stopped;
  }
  return std::nullopt;
}

}  // namespace textio
