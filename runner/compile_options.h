// The command line of the runner's compile mode: kCompileMode first, then options, then SOURCE
// PROGRAM COMMAND [ARG...], the compiler's words taken as they are. The compile's limits are a
// compiler's, not a contestant's run's: tens of seconds, a gibibyte, several processes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runner/runner_options.h"

namespace runner {

/// The runner's first argument that makes it compile one source in a box.
inline constexpr std::string_view kCompileMode = "--compile";

/// The word of a compile command that stands for the source's path inside the box.
inline constexpr std::string_view kSourceWord = "{source}";

struct CompileOptions {
  std::int64_t cpu_tenths = 300;
  std::int64_t wall_tenths = 600;
  std::int64_t memory_mib = 1024;
  std::int64_t output_mib = 64;
  std::int64_t processes = 64;
  std::vector<std::string> binds;  // absolute paths, bound read-only at the same place
  int box = 0;
  std::string source;   // the source on the host
  std::string program;  // where the compiled program goes on the host
  std::vector<std::string> command;
};

/// Reads the words after kCompileMode, as ReadCommandLine reads a run's.
CommandLine ReadCompileLine(const std::vector<std::string>& words, CompileOptions& options,
                            std::string& text);

}  // namespace runner
