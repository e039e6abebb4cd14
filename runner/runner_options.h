// The runner's command line: options before TASK, then TASK TESTDIR COUNT LIMIT PROGRAM [ARG...]
// taken as they are (the program's own arguments may look like options). COUNT and LIMIT follow
// the kit's number rules; whether they are in range is the run's business (201), whether they
// are numbers at all the command line's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace runner {

/// The usage-error status of sysexits.h: a mistake in the command line.
inline constexpr int kUsageError = 64;
/// sysexits.h's "service unavailable": this machine cannot make a box.
inline constexpr int kNoBox = 69;
inline constexpr int kMaxBoxNumber = 999;

struct RunnerOptions {
  std::int64_t memory_mib = 256;
  std::int64_t output_mib = 64;
  std::int64_t processes = 1;  // tasks of the program at once, itself included
  std::optional<std::int64_t> wall_tenths;  // default: 3 x LIMIT + 10
  int box = 0;
  bool unconfined = false;
  std::string task;
  std::string test_directory;
  std::int32_t test_count = 0;
  std::int32_t limit_tenths = 0;
  std::vector<std::string> command;  // PROGRAM, then its arguments
};

enum class CommandLine { kRun, kShown, kMistaken };

/// Reads the command line. kShown: --help or --version was asked for and `text` holds what to
/// print on standard output; kMistaken: `text` holds the one line for standard error.
CommandLine ReadCommandLine(const std::vector<std::string>& words, RunnerOptions& options,
                            std::string& text);

}  // namespace runner
