/*
 * Turns the runner's command-line words into a RunnerOptions, or into one line of text that says
 * what is wrong. ReadCommandLine lets the CLI library take the options before TASK, then hands the
 * words left over to TakePositionals, which checks them, stores them and ends with the test range,
 * as that needs COUNT. MisplacedOptionWarnings runs on options already read and builds the same
 * option set again, only to recognise names. Both get that set from DescribeOptions, so an option
 * added there is known to parsing and warnings alike.
 */
#include "runner/runner_options.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/command_line.h"
#include "runner/runner_help.h"
#include "textio/number_syntax.h"

namespace runner {
namespace {

// Positions after the options: TASK TESTDIR COUNT LIMIT PROGRAM, then the program's own.
enum Position { kTask, kTestDirectory, kTestCount, kTimeLimit, kProgram, kFirstProgramArgument };

// Each option says its default in words, as the one help layout has them.
void DescribeOptions(CLI::App& app, RunnerOptions& options) {
  app.add_option("--memory", options.memory_mib,
                 "the memory limit: the resident memory of all the program's processes "
                 "together; " +
                     std::to_string(run_record::kDefaultMemoryMib) + " unless given")
      ->type_name("MIB")
      ->check(CLI::Range(std::int64_t{1}, run_record::kMaxMemoryMib))
      ->default_val(run_record::kDefaultMemoryMib);
  app.add_option("--output", options.output_mib,
                 "the output limit: the largest file, and all files together; " +
                     std::to_string(run_record::kDefaultOutputMib) + " unless given")
      ->type_name("MIB")
      ->check(CLI::Range(std::int64_t{1}, run_record::kMaxOutputMib))
      ->default_val(run_record::kDefaultOutputMib);
  app.add_option("--processes", options.processes,
                 "processes and threads of the program at once, itself included; " +
                     std::to_string(run_record::kDefaultProcesses) + " unless given")
      ->type_name("N")
      ->check(CLI::Range(std::int64_t{1}, run_record::kMaxProcesses))
      ->default_val(run_record::kDefaultProcesses);
  // No default value is set here, because it depends on LIMIT, which is read only after the
  // options. By the rule in the help text, a LIMIT of 15 tenths gives 3 * 15 + 10 = 55 tenths.
  app.add_option("--wall", options.wall_tenths,
                 "the wall-clock limit in tenths of a second; three times LIMIT and one second "
                 "more unless given")
      ->type_name("TENTHS")
      ->check(CLI::Range(std::int64_t{1}, run_record::kMaxWallTenths));
  // 0 is a valid box number, so it cannot stand for "not given".
  app.add_option("--box", options.box,
                 "the box number, 0 to " + std::to_string(run_record::kMaxBoxNumber) +
                     ", held for the whole run: boxes of different numbers never meet; the "
                     "lowest number no running runner holds unless given")
      ->type_name("N")
      ->check(CLI::Range(0, run_record::kMaxBoxNumber));
  app.add_option("--program", options.program_file,
                 "a file copied into the box as the program; {program} in PROGRAM and its "
                 "arguments names it; PROGRAM itself unless given")
      ->type_name("FILE");
  app.add_option("--cgroup", options.cgroup_folder,
                 "the cgroup v2 folder under which the boxes' groups are made (run below it); "
                 "the top of the hierarchy as root, else the runner's own delegated group, "
                 "unless given")
      ->type_name("DIR");
  // Kept as text while the options are parsed: its upper bound, COUNT, is a positional, so
  // TakeTestRange reads it later.
  app.add_option("--tests", options.test_range,
                 "only the tests FIRST to LAST (or test N alone) of 1..COUNT, the files of the "
                 "others left as they are, so that several runners can share one run's tests; "
                 "every test unless given")
      ->type_name("FIRST-LAST");
  app.add_flag("--unconfined", options.unconfined,
               "no box, for a machine that cannot make one: the limits and records stay, the "
               "isolation goes; only for programs you trust");
}

std::optional<std::int32_t> KitNumber(const std::string& text) { return textio::SpellNumber(text); }

// --tests=FIRST-LAST or --tests=N, within 1..COUNT; false, with the line that says why, when it
// is not.
bool TakeTestRange(RunnerOptions& options, std::string& text) {
  // Without --tests, first_test and last_test keep the values they came with.
  if (options.test_range.empty()) return true;
  const std::string& range = options.test_range;
  // "3-7" splits into 3 and 7. For "5" there is no dash, so substr takes the whole text and the
  // last test equals the first.
  const std::size_t dash = range.find('-');
  const std::optional<std::int32_t> first = KitNumber(range.substr(0, dash));
  const std::optional<std::int32_t> last =
      dash == std::string::npos ? first : KitNumber(range.substr(dash + 1));
  if (!first || !last || *first < 1 || *first > *last) {
    text = "--tests=" + range + " is no range of tests: FIRST-LAST, 1 <= FIRST <= LAST";
    return false;
  }
  // With the check above, this puts both ends within 1..COUNT. For COUNT 10, "8-12" passes the
  // first check and is refused here.
  if (*last > options.test_count) {
    text = "--tests=" + range + " goes past COUNT (" + std::to_string(options.test_count) + ")";
    return false;
  }
  options.first_test = *first;
  options.last_test = *last;
  return true;
}

// Whether `word` is one of the runner's own options, alone or with "=VALUE".
bool IsOwnOption(const CLI::App& app, const std::string& word) {
  // Words with a single dash are not matched, so a COUNT of "-5" goes on to the number check.
  // "--memory=64" is looked up as "--memory"; a word without "=" is looked up whole.
  if (!word.starts_with("--")) return false;
  const std::string name = word.substr(0, word.find('='));
  return name == "--help" || app.get_option_no_throw(name) != nullptr;
}

// A limit written in seconds ("1.5"), told in the tenths it means (": 15 for 1.5 s").
std::string InTenths(const std::string& text) {
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  constexpr double kMostSeconds = 1e8;
  constexpr std::size_t kLongest = 16;
  // *end is not the terminator when something follows the number, as in "1.5s". The negated
  // comparison also refuses NaN, for which both comparisons are false. The two bounds keep the
  // hint well within its 64 bytes.
  if (text.empty() || text.size() > kLongest || *end != '\0' ||
      !(seconds > 0 && seconds < kMostSeconds)) {
    return "";
  }
  char hint[64];
  std::snprintf(hint, sizeof hint, ": %.0f for %s s", seconds * 10, text.c_str());
  return hint;
}

constexpr const char* kPositionNames[] = {"TASK", "TESTDIR", "COUNT", "LIMIT", "PROGRAM"};
// The names are indexed by Position, so a new position without a name must not compile.
static_assert(std::size(kPositionNames) == kFirstProgramArgument, "a name for every position");

// On false, `text` holds the reason. The fields are set only after the checks here, but a bad test
// range is found after that and leaves them filled.
bool TakePositionals(const CLI::App& app, const std::vector<std::string>& rest,
                     RunnerOptions& options, std::string& text) {
  // Options end at TASK, so whatever looks like one there is an option this runner lacks.
  if (!rest.empty() && rest[kTask].size() > 1 && rest[kTask][0] == '-') {
    text = cli::UnknownOptionText(app, rest[kTask]);
    return false;
  }
  // One of the runner's options after TASK stands where an argument belongs: say so, rather
  // than that it is no number or no program.
  for (std::size_t at = kTestDirectory; at < rest.size() && at <= kProgram; ++at) {
    // The loop stops at PROGRAM, since later words belong to the program. It runs before the count
    // of words is checked, so "T D --memory=64" is told of the misplaced option, not of a missing
    // LIMIT.
    if (IsOwnOption(app, rest[at])) {
      text = "the option " + rest[at] + " stands where " + kPositionNames[at] +
             " belongs: the runner's options go before TASK";
      return false;
    }
  }
  // The number of words is also the position of the first one missing: three words reach COUNT, so
  // LIMIT is named. The indexing below relies on this check.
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
    text = "LIMIT '" + rest[kTimeLimit] + "' is not a whole number of tenths of a second" +
           InTenths(rest[kTimeLimit]);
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
  // command[0] is PROGRAM itself; its arguments start at 1.
  options.command.assign(rest.begin() + kProgram, rest.end());
  return TakeTestRange(options, text);
}

}  // namespace

// The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty, as an empty string is found at every position and the loop
// would not end.
void ReplaceAll(std::string& word, std::string_view from, std::string_view to) {
  for (std::size_t at = word.find(from); at != std::string::npos;
       at = word.find(from, at + to.size())) {
    word.replace(at, from.size(), to);
  }
}

CommandLine ReadCommandLine(const std::vector<std::string>& words, RunnerOptions& options,
                            std::string& text) {
  CLI::App app;
  cli::SetUpApp(app, kRunnerName);
  cli::UseHelpText(app, RunnerHelp());
  // Everything from TASK on is the run's: the program's arguments are passed as they are.
  cli::PassRestAsIs(app);
  DescribeOptions(app, options);
  // Any result but kRun is passed on at once, before the positionals are looked at.
  if (const CommandLine parsed = cli::ParseWords(app, words, text); parsed != CommandLine::kRun) {
    return parsed;
  }
  return TakePositionals(app, app.remaining(), options, text) ? CommandLine::kRun
                                                              : CommandLine::kMistaken;
}

std::vector<std::string> MisplacedOptionWarnings(const RunnerOptions& options) {
  CLI::App app;
  cli::SetUpApp(app, kRunnerName);
  // Options are bound to the fields of an object; this one only serves that need, as nothing is
  // parsed here.
  RunnerOptions described;
  DescribeOptions(app, described);
  std::vector<std::string> warnings;
  // Starts behind PROGRAM. A match only warns, and the word stays in the command, because the
  // program may have an option of the same name.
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
