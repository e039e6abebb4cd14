#include "runner/runner_options.h"

#include <CLI/CLI.hpp>

#include "cli/command_line.h"
#include "test_files/test_files.h"
#include "textio/number_syntax.h"

namespace runner {
namespace {

// Positions after the options: TASK TESTDIR COUNT LIMIT PROGRAM, then the program's own.
enum Position { kTask, kTestDirectory, kTestCount, kTimeLimit, kProgram, kFirstProgramArgument };

static_assert(test_files::kMaxTests == 15 && test_files::kTestDigits.back() == 'f',
              "the description names the most tests and the last test digit");
constexpr const char* kDescription =
    "Runs a contestant's program on every test, each run in a box of its own under time, memory,\n"
    "output and process limits, and leaves the answers, stopwatch records (TASKd.STP), run\n"
    "details (TASKd.RUN) and standard-error tails (TASKd.ERR) that the graders and the jury read.\n"
    "\n"
    "TASK      the task name (KELPA, RUX, ...): it starts every file name\n"
    "TESTDIR   the test directory holding TASKd.BE (d = 1..9, a..f); not the working directory,\n"
    "          where the answers go, and not under /usr or another folder every box sees\n"
    "COUNT     the number of tests, 0 to 15\n"
    "LIMIT     the CPU time limit in tenths of a second\n"
    "PROGRAM   the contestant's program (a .py file runs with python3), then its own arguments\n"
    "\n"
    "Example: timing_runner --memory=128 KELPA tests 10 20 ./kelpa\n"
    "         timing_runner --program=kelpa.py KELPA tests 10 20 python3 {program}\n"
    "Exit status: 0 complete run; 64 command-line mistake or a refused TESTDIR; 69 no box can be\n"
    "made here; 75 the box number is held by another running runner; otherwise the run-time\n"
    "error code of a fault of the runner's own files.";

void DescribeOptions(CLI::App& app, RunnerOptions& options) {
  app.add_option("--memory", options.memory_mib, "memory limit in MiB: all processes together")
      ->check(CLI::Range(std::int64_t{1}, run_record::kMaxMemoryMib))
      ->default_val(run_record::kDefaultMemoryMib);
  app.add_option("--output", options.output_mib, "output limit in MiB: the largest file and all")
      ->check(CLI::Range(std::int64_t{1}, run_record::kMaxOutputMib))
      ->default_val(run_record::kDefaultOutputMib);
  app.add_option("--processes", options.processes,
                 "processes and threads of the program at once, itself included")
      ->check(CLI::Range(std::int64_t{1}, run_record::kMaxProcesses))
      ->default_val(run_record::kDefaultProcesses);
  app.add_option("--wall", options.wall_tenths, "wall-clock limit in tenths (3 x LIMIT + 10)")
      ->check(CLI::Range(std::int64_t{1}, run_record::kMaxWallTenths));
  app.add_option("--box", options.box,
                 "box number, 0..999, held for the whole run: boxes of different numbers never "
                 "meet (default: the lowest number no running runner holds)")
      ->check(CLI::Range(0, run_record::kMaxBoxNumber));
  app.add_option("--program", options.program_file,
                 "a file copied into the box as the program; {program} in PROGRAM and its "
                 "arguments names it");
  app.add_option("--cgroup", options.cgroup_folder,
                 "the cgroup v2 folder under which the boxes' groups are made (run below it)");
  app.add_flag("--unconfined", options.unconfined,
               "no box, for a machine that cannot make one (limits and records stay)");
}

std::optional<std::int32_t> KitNumber(const std::string& text) { return textio::SpellNumber(text); }

// Whether `word` is one of the runner's own options, alone or with "=VALUE".
bool IsOwnOption(const CLI::App& app, const std::string& word) {
  if (!word.starts_with("--")) return false;
  const std::string name = word.substr(0, word.find('='));
  return name == "--help" || app.get_option_no_throw(name) != nullptr;
}

constexpr const char* kPositionNames[] = {"TASK", "TESTDIR", "COUNT", "LIMIT", "PROGRAM"};
static_assert(std::size(kPositionNames) == kFirstProgramArgument, "a name for every position");

bool TakePositionals(const CLI::App& app, const std::vector<std::string>& rest,
                     RunnerOptions& options, std::string& text) {
  // Options end at TASK, so whatever looks like one there is an option this runner lacks.
  if (!rest.empty() && rest[kTask].size() > 1 && rest[kTask][0] == '-') {
    text = "unknown option " + rest[kTask];
    return false;
  }
  // One of the runner's options after TASK stands where an argument belongs: say so, rather
  // than that it is no number or no program.
  for (std::size_t at = kTestDirectory; at < rest.size() && at <= kProgram; ++at) {
    if (IsOwnOption(app, rest[at])) {
      text = "the option " + rest[at] + " stands where " + kPositionNames[at] +
             " belongs: the runner's options go before TASK";
      return false;
    }
  }
  if (rest.size() <= kProgram) {
    text = "missing " + std::string(rest.size() <= kTask            ? "TASK"
                                    : rest.size() <= kTestDirectory ? "TESTDIR"
                                    : rest.size() <= kTestCount     ? "COUNT"
                                    : rest.size() <= kTimeLimit     ? "LIMIT"
                                                                    : "PROGRAM");
    return false;
  }
  const std::optional<std::int32_t> count = KitNumber(rest[kTestCount]);
  const std::optional<std::int32_t> limit = KitNumber(rest[kTimeLimit]);
  if (!count) {
    text = "COUNT '" + rest[kTestCount] + "' is not a whole number";
    return false;
  }
  if (!limit) {
    text = "LIMIT '" + rest[kTimeLimit] + "' is not a whole number of tenths of a second";
    return false;
  }
  if (rest[kProgram].empty()) {
    text = "PROGRAM is empty";
    return false;
  }
  options.task = rest[kTask];
  options.test_directory = rest[kTestDirectory];
  options.test_count = *count;
  options.limit_tenths = *limit;
  options.command.assign(rest.begin() + kProgram, rest.end());
  return true;
}

}  // namespace

void ReplaceAll(std::string& word, std::string_view from, std::string_view to) {
  for (std::size_t at = word.find(from); at != std::string::npos;
       at = word.find(from, at + to.size())) {
    word.replace(at, from.size(), to);
  }
}

CommandLine ReadCommandLine(const std::vector<std::string>& words, RunnerOptions& options,
                            std::string& text) {
  CLI::App app(kDescription);
  cli::SetUpApp(app, kRunnerName);
  app.name(std::string(kRunnerName) + " [OPTION...] TASK TESTDIR COUNT LIMIT PROGRAM [ARG...]");
  // Everything from TASK on is the run's: the program's arguments are passed as they are.
  cli::PassRestAsIs(app);
  DescribeOptions(app, options);
  switch (cli::ParseWords(app, words, text)) {
    case cli::Parsed::kShown:
      return CommandLine::kShown;
    case cli::Parsed::kMistaken:
      return CommandLine::kMistaken;
    case cli::Parsed::kRun:
      break;
  }
  return TakePositionals(app, app.remaining(), options, text) ? CommandLine::kRun
                                                              : CommandLine::kMistaken;
}

std::vector<std::string> MisplacedOptionWarnings(const RunnerOptions& options) {
  CLI::App app;
  cli::SetUpApp(app, kRunnerName);
  RunnerOptions described;
  DescribeOptions(app, described);
  std::vector<std::string> warnings;
  for (std::size_t at = 1; at < options.command.size(); ++at) {
    const std::string& word = options.command[at];
    if (IsOwnOption(app, word)) {
      warnings.push_back(word + " after PROGRAM goes to the program as its argument: the " +
                         "runner's options go before TASK");
    }
  }
  return warnings;
}

}  // namespace runner
