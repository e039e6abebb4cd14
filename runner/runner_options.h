// The runner's command line: options before TASK, then TASK TESTDIR COUNT LIMIT PROGRAM [ARG...]
// taken as they are (the program's own arguments may look like options). COUNT and LIMIT follow
// the kit's number rules; whether they are in range is the run's business (201), whether they
// are numbers at all the command line's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "run_record/run_record.h"

namespace runner {

inline constexpr int kUsageError = exit_status::kUsage;
inline constexpr const char* kRunnerName = "timing_runner";
inline constexpr int kNoBox = run_record::kRunnerNoBox;

struct RunnerOptions {
  std::int64_t memory_mib = run_record::kDefaultMemoryMib;
  std::int64_t output_mib = run_record::kDefaultOutputMib;
  std::int64_t processes = run_record::kDefaultProcesses;
  std::optional<std::int64_t> wall_tenths;  // default: 3 x LIMIT + 10
  std::optional<int> box;                   // default: the lowest number no running runner holds
  bool unconfined = false;
  /// The folder of the cgroup v2 hierarchy under which the boxes' control groups are made; an
  /// unusable one stops the run (kNoBox). Empty: the top as root, else a delegated own group.
  std::string cgroup_folder;
  /// A file copied into the box as the program, which the command names as {program}: a compiled
  /// program, or a script that an interpreter of the box runs. Empty: PROGRAM is the program.
  std::string program_file;
  /// The tests this run takes, FIRST-LAST of 1..COUNT as --tests gave them (empty: all): the
  /// records and answers of the others are left as they are.
  std::string test_range;
  std::int32_t first_test = 1;
  std::optional<std::int32_t> last_test;  // default: COUNT
  std::string task;
  std::string test_directory;
  std::int32_t test_count = 0;
  std::int32_t limit_tenths = 0;
  std::vector<std::string> command;  // PROGRAM, then its arguments
};

/// The word of a command that stands for the program's path inside the box.
inline constexpr std::string_view kProgramWord = "{program}";

/// Replaces every `from` in `word`, anywhere in it ("-o{program}"), by `to`.
void ReplaceAll(std::string& word, std::string_view from, std::string_view to);

using CommandLine = cli::Parsed;

/// Reads the command line. kShown: --help or --version was asked for and `text` holds what to
/// print on standard output; kMistaken: `text` holds the one line for standard error.
CommandLine ReadCommandLine(const std::vector<std::string>& words, RunnerOptions& options,
                            std::string& text);

/// The runner's own options among the program's arguments (after PROGRAM), which go to the
/// program as they are, though they were seldom meant for it: one warning's text for each.
std::vector<std::string> MisplacedOptionWarnings(const RunnerOptions& options);

}  // namespace runner
