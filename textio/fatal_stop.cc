#include "textio/fatal_stop.h"

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "textio/host.h"
#include "textio/text_file.h"

namespace textio {
namespace {

int observers = 0;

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

}  // namespace

std::string RunTimeErrorReport(IoCode code, const char* file, int line) {
  char report[64];
  std::snprintf(report, sizeof report, "Runtime error %03u at %04X:%04X.\r\n",
                static_cast<unsigned>(code), static_cast<unsigned>(SourceFileId(file)),
                static_cast<unsigned>(line) & 0xFFFFU);
  return report;
}

void FatalStop(IoCode code, const char* file, int line) {
  StandardOutput().HandOver();
  std::string report = RunTimeErrorReport(code, file, line);
  if (observers > 0) throw FatalStopped{code, std::move(report)};
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(report.data()),
                                            report.size());
  // Nothing is left to report a failure of the report itself to: the exit status still tells.
  static_cast<void>(CurrentHost().Write(kStandardOutputHandle, bytes));
  // _Exit: text held for other open files is dropped, and no destructor runs after a stop.
  std::_Exit(code);
}

FatalStopObserver::FatalStopObserver() { ++observers; }
FatalStopObserver::~FatalStopObserver() { --observers; }

}  // namespace textio
