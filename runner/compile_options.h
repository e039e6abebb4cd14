// The command line of the runner's compile mode: kCompileMode first, then options, then SOURCE
// PROGRAM COMMAND [ARG...], the compiler's words taken as they are. The compile's limits are a
// compiler's, not a contestant's run's: tens of seconds, a gibibyte, several processes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/runner_options.h"

namespace runner {

/// The runner's first argument that makes it compile one source in a box.
inline constexpr std::string_view kCompileMode = "--compile";

/// The word of a compile command that stands for the source's path inside the box.
inline constexpr std::string_view kSourceWord = "{source}";

/// A compile's limits unless told otherwise: 30 s of CPU time and 60 s of wall time, a gibibyte.
inline constexpr std::int64_t kCompileCpuTenths = 300;
inline constexpr std::int64_t kCompileWallTenths = 600;
inline constexpr std::int64_t kCompileMemoryMib = 1024;
inline constexpr std::int64_t kCompileOutputMib = 64;
inline constexpr std::int64_t kCompileProcesses = 64;

struct CompileOptions {
  std::int64_t cpu_tenths = kCompileCpuTenths;
  std::int64_t wall_tenths = kCompileWallTenths;
  std::int64_t memory_mib = kCompileMemoryMib;
  std::int64_t output_mib = kCompileOutputMib;
  std::int64_t processes = kCompileProcesses;
  std::vector<std::string> binds;  // absolute paths, bound read-only at the same place
  std::optional<int> box;          // default: the lowest number no running runner holds
  std::string source;              // the source on the host
  std::string program;             // where the compiled program goes on the host
  std::vector<std::string> command;
};

/// Reads the words after kCompileMode, as ReadCommandLine reads a run's.
CommandLine ReadCompileLine(const std::vector<std::string>& words, CompileOptions& options,
                            std::string& text);

}  // namespace runner
