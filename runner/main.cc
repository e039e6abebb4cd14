// timing_runner [OPTION...] TASK TESTDIR COUNT LIMIT PROGRAM [ARG...]: runs a contestant's
// program on every test, each run in a box of its own, and leaves the answers and records that
// the graders read. In its compile mode it compiles one source in a box. Started with the
// keeper's mode, it is the first process inside a box.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "process/box_files.h"
#include "process/this_process.h"
#include "runner/box_command.h"
#include "runner/box_keeper.h"
#include "runner/compile_run.h"
#include "runner/runner_options.h"
#include "runner/test_directory_check.h"
#include "runner/timing_run.h"
#include "textio/program_start.h"

namespace {

// --help, --version and a mistake end the program at once, in either mode: its exit status.
std::optional<int> EndsAtOnce(runner::CommandLine read, const std::string& text,
                              std::string_view name) {
  switch (read) {
    case runner::CommandLine::kShown:
      std::fputs(text.c_str(), stdout);
      return 0;
    case runner::CommandLine::kMistaken:
      return cli::TellMistake(name, text);
    case runner::CommandLine::kRun:
      break;
  }
  return std::nullopt;
}

int Compile(const std::vector<std::string>& words) {
  runner::CompileOptions options;
  std::string text;
  const runner::CommandLine read = runner::ReadCompileLine(words, options, text);
  if (const std::optional<int> status = EndsAtOnce(read, text, "timing_runner --compile")) {
    return *status;
  }
  return runner::RunCompile(options);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef KIT_UNEMPTIABLE_BOXES
  // A build for the tests only: every box is found not empty after its test's world ended, as
  // if something the program left could not be removed.
  process::FailEmptyingBoxes(EBUSY);
#endif
  std::vector<std::string> words(argv + 1, argv + argc);
  if (!words.empty() && words[0] == runner::kKeeperMode) {
    // Nothing of a normal ending is wanted in a box, and a sanitizer's leak check at exit could
    // not run there: it traces the process, which the box forbids.
    std::_Exit(runner::KeepBox({words.begin() + 1, words.end()}));
  }
  // Safe standard handles, 203 for a failed memory request; the options are the runner's own.
  textio::StartProgram(argc, argv, {.name = "timing_runner"});
  if (!words.empty() && words[0] == runner::kCompileMode) {
    return Compile({words.begin() + 1, words.end()});
  }
  runner::RunnerOptions options;
  std::string text;
  const runner::CommandLine read = runner::ReadCommandLine(words, options, text);
  if (const std::optional<int> status = EndsAtOnce(read, text, runner::kRunnerName)) {
    return *status;
  }
  for (const std::string& warning : runner::MisplacedOptionWarnings(options)) {
    std::fprintf(stderr, "timing_runner: warning: %s\n", warning.c_str());
  }
  const std::string refused = runner::TestDirectoryProblem(options.test_directory);
  if (!refused.empty()) {
    std::fprintf(stderr, "timing_runner: %s\n", refused.c_str());
    return runner::kUsageError;
  }
  // A --program file is checked when it is copied; the command's first word may name it.
  const bool names_file = !options.program_file.empty() &&
                          options.command[0].find(runner::kProgramWord) != std::string::npos;
  const std::string problem =
      names_file ? "" : process::ProgramProblem(options.command[0], std::string(runner::kBoxPath));
  if (!problem.empty()) {
    std::fprintf(stderr, "timing_runner: cannot run PROGRAM %s: %s\n", options.command[0].c_str(),
                 problem.c_str());
    return runner::kUsageError;
  }
  return runner::RunTiming(options);
}
