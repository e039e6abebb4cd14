#include "runner/timing_run.h"

#include <limits>
#include <vector>

#include "frame/test_files.h"
#include "runner/file_steps.h"
#include "runner/run_outcome.h"
#include "runner/stopwatch_writer.h"
#include "textio/arguments.h"
#include "textio/fatal_stop.h"
#include "textio/io_error.h"
#include "textio/text_file.h"
#include "textio/text_writer.h"

namespace runner {
namespace {

// Arguments: 1 task, 2 test directory, 3 test count, 4 time limit, 5 the program, then its own.
constexpr int kTaskArgument = 1;
constexpr int kTestDirectoryArgument = 2;
constexpr int kTestCountArgument = 3;
constexpr int kTimeLimitArgument = 4;
constexpr int kProgramArgument = 5;

constexpr int kMaxTests = static_cast<int>(frame::kTestDigits.size());
constexpr std::int32_t kTenthsPerSecond = 10;
constexpr std::size_t kSecondsWidth = 3;  // "  0" + ".3": times up to 999.9 s stay aligned

struct TimingRun {
  std::string task;
  std::string stem;  // lower-case task: "kelpa" reads "kelpa.be" and writes "kelpa.ki"
  std::string test_prefix;
  std::int32_t limit_tenths = 0;
  std::vector<std::string> command;
};

TimingRun TakeArguments(int argument_count, std::int32_t& test_count) {
  TimingRun run;
  run.task = textio::ArgumentText(kTaskArgument);
  run.stem = ContestantStem(run.task);
  // The graders' own prefix, so that the runner finds the same files.
  run.test_prefix = frame::TestDirectoryPrefix(textio::ArgumentText(kTestDirectoryArgument));
  test_count = textio::ParseNumber(textio::ArgumentText(kTestCountArgument));
  textio::RangeCheck(test_count, 0, kMaxTests);
  run.limit_tenths = textio::ParseNumber(textio::ArgumentText(kTimeLimitArgument));
  // A negative limit would stop every program before it starts: the jury mistyped it.
  textio::RangeCheck(run.limit_tenths, 0, std::numeric_limits<std::int32_t>::max());
  // A missing program stays as the empty name, which cannot be started (exit status 127).
  run.command.push_back(textio::ArgumentText(kProgramArgument));
  for (int n = kProgramArgument + 1; n <= argument_count; ++n) {
    run.command.push_back(textio::ArgumentText(n));
  }
  return run;
}

void PrintProgress(int test, const RunOutcome& outcome) {
  textio::TextFile& console = textio::StandardOutput();
  textio::WriteText(console, ProgressLine(test, outcome), 0);
  textio::WriteLineEnd(console);
  textio::CheckIo();
}

void RunTest(const TimingRun& run, int test) {
  const std::string input = run.stem + ".be";
  const std::string output = run.stem + ".ki";
  const std::string answer = frame::TestFileName("", run.task, test, ".KI");
  CopyFile(frame::TestFileName(run.test_prefix, run.task, test, ".BE"), input);
  // Neither an answer of an earlier test nor one of an earlier run may pass as this run's.
  EraseIfPresent(output);
  EraseIfPresent(answer);
  const RunOutcome outcome = RunProgram(run.command, run.limit_tenths);
  if (MoveIfPresent(output, answer)) KeepOnlyPlainFile(answer);
  WriteStopwatchRecord(frame::TestFileName("", run.task, test, ".STP"), ElapsedTenths(outcome),
                       StopwatchMarker(outcome));
  PrintProgress(test, outcome);
}

}  // namespace

std::string ContestantStem(std::string_view task) {
  std::string stem(task);
  for (char& c : stem) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return stem;
}

std::string ProgressLine(int test, const RunOutcome& outcome) {
  const std::int32_t tenths = ElapsedTenths(outcome);
  std::string seconds = std::to_string(tenths / kTenthsPerSecond);
  if (seconds.size() < kSecondsWidth) seconds.insert(0, kSecondsWidth - seconds.size(), ' ');
  std::string number = std::to_string(test);
  if (number.size() < 2) number.insert(0, 1, ' ');
  return "test " + number + ": " + seconds + "." + std::to_string(tenths % kTenthsPerSecond) +
         " s  " + OutcomeText(outcome);
}

int RunTiming(int argument_count) {
  std::int32_t test_count = 0;
  const TimingRun run = TakeArguments(argument_count, test_count);
  for (int test = 1; test <= test_count; ++test) RunTest(run, test);
  return 0;
}

}  // namespace runner
