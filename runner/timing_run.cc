#include "runner/timing_run.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "box_number/box_claim.h"
#include "cgroup/box_group.h"
#include "cgroup/hierarchy.h"
#include "process/process.h"
#include "process/this_process.h"
#include "process/yield_request.h"
#include "runner/box_run.h"
#include "runner/file_steps.h"
#include "runner/program_run.h"
#include "runner/run_classification.h"
#include "runner/test_inputs.h"
#include "stopwatch/stopwatch_record.h"
#include "test_files/test_files.h"
#include "textio/fatal_stop.h"
#include "textio/host.h"
#include "textio/io_error.h"
#include "textio/text_file.h"
#include "textio/text_writer.h"

namespace runner {
namespace {

constexpr std::int32_t kTenthsPerSecond = 10;

// The last test this run takes: COUNT, unless --tests ends its range before.
std::int32_t LastTest(const RunnerOptions& options) {
  return options.last_test.value_or(options.test_count);
}
constexpr std::size_t kSecondsWidth = 3;  // "  0" + ".3": times up to 999.9 s stay aligned
constexpr std::int64_t kMillisecondsPerTenth = 100;
constexpr std::int64_t kBytesPerMib = std::int64_t{1} << 20;

struct TimingRun {
  const RunnerOptions& options;
  std::vector<std::string> command;  // with {program} named as the run finds it
  std::string stem;  // lower-case task: "kelpa" reads "kelpa.be" and writes "kelpa.ki"
  std::string test_prefix;
  RunLimits limits;
  BoxMaterials box;  // prepared once, for a confined run
  bool told_cannot_start = false;
  /// The box's control group, made once for the run; none where the machine gives none.
  std::unique_ptr<cgroup::BoxGroup> group;
  /// The bytes of the largest test input, which every box of the run must hold.
  std::int64_t largest_input_bytes = 0;
  /// The box that the tests share, opened before the first test.
  std::unique_ptr<ConfinedBox> box_of_tests;
};

// A --program file is copied into the box, where the command finds it at kBoxProgram; a run
// without a box runs it where it is.
std::vector<std::string> CommandNamingProgram(const RunnerOptions& options) {
  std::vector<std::string> command = options.command;
  if (options.program_file.empty()) return command;
  const std::string path = options.unconfined ? options.program_file : std::string(kBoxProgram);
  for (std::string& word : command) ReplaceAll(word, kProgramWord, path);
  return command;
}

// The file that each box gets as its program: one named by its path is copied, one found in the
// box's PATH is not.
std::string ProgramToCopy(const RunnerOptions& options) {
  if (options.program_file.empty()) return options.command[0];
  const bool has_directory = options.program_file.find('/') != std::string::npos;
  return has_directory ? options.program_file : "./" + options.program_file;
}

RunLimits LimitsOf(const RunnerOptions& options) {
  RunLimits limits;
  limits.cpu_microseconds = std::int64_t{options.limit_tenths} * kMicrosecondsPerTenth;
  const std::int64_t wall_tenths =
      options.wall_tenths.value_or(run_record::DefaultWallTenths(options.limit_tenths));
  limits.wall_milliseconds = wall_tenths * kMillisecondsPerTenth;
  limits.memory_bytes = options.memory_mib * kBytesPerMib;
  limits.output_bytes = options.output_mib * kBytesPerMib;
  limits.processes = options.processes;
  return limits;
}

std::string TestFile(const TimingRun& run, int test, std::string_view extension) {
  return test_files::TestFileName("", run.options.task, test, extension);
}

void PrintProgress(int test, const RunDetails& details) {
  textio::TextFile& console = textio::StandardOutput();
  textio::WriteText(console, ProgressLine(test, details), 0);
  textio::WriteLineEnd(console);
  textio::CheckIo();
}

// What a person at the terminal needs to hear, once: the program cannot start at all.
void TellCannotStart(TimingRun& run, const ProgramRun& result) {
  if (result.details.status != RunStatus::kCannotStart || run.told_cannot_start) return;
  run.told_cannot_start = true;
  std::fprintf(stderr, "timing_runner: %s\n", result.details.message.c_str());
}

BoxRequest SharedBoxRequest(const TimingRun& run) {
  BoxRequest request;
  request.materials = &run.box;
  request.box_number = *run.options.box;
  request.command = run.command;
  request.input_name = run.stem + ".be";
  request.answer_name = run.stem + ".ki";
  request.limits = run.limits;
  request.group = run.group.get();
  request.room_per_test = true;
  return request;
}

ProgramRun RunInBox(TimingRun& run, int test) {
  std::int64_t input_bytes = 0;
  // One input at a time is held, on its way into the box.
  const process::OwnedHandle input(CopyIntoMemoryFile(
      test_files::TestFileName(run.test_prefix, run.options.task, test, ".BE"), input_bytes));
  ProgramRun result = run.box_of_tests->Run(input.get(), input_bytes);
  if (result.answer) WriteFileFrom("the answer", TestFile(run, test, ".KI"), result.answer.get());
  return result;
}

// Once a test's files are written its world has ended, or ends now; a box it left unusable is
// told of.
void SettleBox(TimingRun& run, int test) {
  run.box_of_tests->Settle();
  const std::string broken = run.box_of_tests->TakeBreakage();
  if (!broken.empty() && test < LastTest(run.options)) {
    std::fprintf(stderr,
                 "timing_runner: test %d left its box unusable (%s); the tests after it run in a "
                 "fresh box\n",
                 test, broken.c_str());
  }
}

// Without a box the program works in the current directory, as the graders' files do.
ProgramRun RunHere(const TimingRun& run, int test) {
  const std::string input = run.stem + ".be";
  const std::string output = run.stem + ".ki";
  const std::string answer = TestFile(run, test, ".KI");
  CopyFile(test_files::TestFileName(run.test_prefix, run.options.task, test, ".BE"), input);
  EraseIfPresent(output);
  ProgramRun result = RunUnconfined(run.command, run.limits);
  if (result.abandoned) {
    EraseIfPresent(output);
    return result;
  }
  if (MoveIfPresent(output, answer) &&
      !(KeepOnlyPlainFile(answer) && AnswerCounts(result.details))) {
    EraseIfPresent(answer);
  }
  return result;
}

// Runs one test and leaves its files; false when it was given up at a request to yield, leaving
// none (its stale answer gone all the same).
bool RunTest(TimingRun& run, int test) {
  // Neither an answer of an earlier test nor one of an earlier run may pass as this run's.
  EraseIfPresent(TestFile(run, test, ".KI"));
  ProgramRun result = run.options.unconfined ? RunHere(run, test) : RunInBox(run, test);
  if (result.abandoned) return false;
  result.details.accounting =
      run.group ? run_record::Accounting::kControlGroup : run_record::Accounting::kProcesses;
  result.details.memory_accounting = run.group && run.group->controllers().memory
                                         ? run_record::MemoryAccounting::kMemoryController
                                         : run_record::MemoryAccounting::kEstimate;
  stopwatch::WriteStopwatchRecord(TestFile(run, test, ".STP"),
                                  {ElapsedTenths(result.details), StopwatchMarker(result.details)});
  WriteWholeFile("the run's details", TestFile(run, test, ".RUN"), DetailsText(result.details));
  WriteWholeFile("the standard error's tail", TestFile(run, test, ".ERR"), result.error_tail);
  TellCannotStart(run, result);
  PrintProgress(test, result.details);
  if (!run.options.unconfined) SettleBox(run, test);
  return true;
}

// The largest test input sizes the box that the tests share.
void TakeTestInputs(TimingRun& run) {
  run.largest_input_bytes =
      CheckTestInputs(run.test_prefix, run.options.task, run.options.test_count);
}

// The box's control group, where one can be had, with `why` none can be; false only when the
// jury named a folder that cannot hold it: the run then never falls back to counting less.
// Ends what runners killed on other boxes left where no runner holds those boxes now: processes
// in their groups under `parent` (empty: no group here) and, as root without a group, processes
// of their users. Only a box with a process in it is claimed (a runner holds its box's claim
// before anything of it runs, and until all of it has ended), so that a runner asking for a free
// box by its number never finds it held by a runner that cleans up; a box whose runner lives is
// never touched.
void EndDeadRunnersBoxes(const std::string& parent, int own_box) {
  std::vector<int> numbers;
  if (!parent.empty()) {
    numbers = cgroup::PopulatedBoxNumbers(parent);
  } else if (process::RunsAsRoot()) {
    for (const uid_t user : process::UsersWithProcesses(
             kFirstBoxUser, kFirstBoxUser + static_cast<unsigned>(run_record::kMaxBoxNumber))) {
      numbers.push_back(static_cast<int>(user - kFirstBoxUser));
    }
  }
  for (const int number : numbers) {
    if (number == own_box || number > run_record::kMaxBoxNumber) continue;
    const box_number::ClaimAttempt attempt = box_number::ClaimBox(number);
    if (!attempt.claim) continue;
    std::string why;
    if (!parent.empty() && !cgroup::ClearLeftBox(parent, number, why)) {
      std::fprintf(stderr, "timing_runner: warning: box %d: %s\n", number, why.c_str());
    }
    if (parent.empty()) process::KillEveryProcessOf(kFirstBoxUser + static_cast<unsigned>(number));
  }
}

bool MakeGroup(TimingRun& run, std::string& why) {
  const bool named = !run.options.cgroup_folder.empty();
  const cgroup::KitPlace place = cgroup::ChooseKitPlace(
      cgroup::FindHierarchy(),
      named ? std::optional<std::string>(run.options.cgroup_folder) : std::nullopt);
  EndDeadRunnersBoxes(place.parent, *run.options.box);
  if (place.parent.empty()) {
    why = place.why;
    if (!named && process::RunsAsRoot()) {
      process::KillEveryProcessOf(kFirstBoxUser + static_cast<unsigned>(*run.options.box));
    }
    return !named;
  }
  run.group = cgroup::BoxGroup::Make(place.parent, *run.options.box, why);
  if (!run.group && process::RunsAsRoot()) {
    // No group holds what a runner killed on this box left: its processes are the box user's.
    process::KillEveryProcessOf(kFirstBoxUser + static_cast<unsigned>(*run.options.box));
  }
  return run.group || !named;
}

int RunTests(TimingRun& run) {
  // A box that ends while its input is on the way must not end the runner.
  process::IgnoreBrokenPipes();
  for (int test = run.options.first_test; test <= LastTest(run.options); ++test) {
    // Asked to yield, the run ends as a run of the tests up to its last whole one would: its
    // asker runs the rest elsewhere.
    if (!RunTest(run, test) || process::YieldRequested()) break;
  }
  run.box_of_tests.reset();
  return 0;
}

int CannotMakeBox(const std::string& why) {
  std::fprintf(
      stderr,
      "timing_runner: no box can be made on this machine: %s\n"
      "timing_runner: --unconfined runs the programs without one (see man timing_runner)\n",
      why.c_str());
  return kNoBox;
}

// The run once its box number is claimed.
int RunClaimed(const RunnerOptions& options) {
  TimingRun run{options,
                CommandNamingProgram(options),
                test_files::ContestantStem(options.task),
                // The graders' own prefix, so that the runner finds the same files.
                test_files::TestDirectoryPrefix(options.test_directory),
                LimitsOf(options),
                {},
                false,
                {},
                0,
                {}};
  if (options.unconfined) {
    TakeTestInputs(run);
    return RunTests(run);
  }
  std::string why;
  if (!TakeProgram(ProgramToCopy(options), run.box, why)) {
    std::fprintf(stderr, "timing_runner: %s\n", why.c_str());
    return kUsageError;
  }
  // The group first: it ends whatever a runner killed on this box left, and the run's box is in
  // it from its start, so that a runner killed while the box starts leaves nothing behind either.
  std::string no_group;
  if (!MakeGroup(run, no_group)) {
    std::fprintf(stderr, "timing_runner: --cgroup=%s cannot hold the boxes: %s\n",
                 options.cgroup_folder.c_str(), no_group.c_str());
    return kNoBox;
  }
  if (!run.group && options.processes > 1) {
    std::fprintf(stderr,
                 "timing_runner: no control group for the boxes (%s): with --processes above 1, "
                 "the CPU time of children that nobody waits for is not counted, and memory "
                 "shared down forks counts at its whole mapped size (accounting: processes)\n",
                 no_group.c_str());
  }
  if (!PrepareBox(process::OwnExecutable(), run.box, why)) return CannotMakeBox(why);
  // The largest input sizes the box's file system.
  TakeTestInputs(run);
  // Opened even for no test, so that a machine that cannot make boxes says so.
  run.box_of_tests = std::make_unique<ConfinedBox>(SharedBoxRequest(run), run.largest_input_bytes);
  if (!run.box_of_tests->Open(why)) return CannotMakeBox(why);
  return RunTests(run);
}

}  // namespace

std::optional<box_number::BoxClaim> ClaimItsBox(std::optional<int> box, int& status) {
  box_number::ClaimAttempt attempt =
      box ? box_number::ClaimBox(*box) : box_number::ClaimLowestFreeBox();
  if (attempt.claim) return std::move(attempt.claim);
  status = attempt.Busy() ? run_record::kRunnerBoxBusy : kNoBox;
  if (!attempt.Busy()) {
    std::fprintf(stderr, "timing_runner: %s\n", attempt.failure.c_str());
  } else if (!box) {
    std::fprintf(stderr, "timing_runner: every box number, 0 to %d, is held by another runner\n",
                 run_record::kMaxBoxNumber);
  } else {
    const std::string holder =
        attempt.holder > 0 ? " (pid " + std::to_string(attempt.holder) + ")" : "";
    std::fprintf(stderr, "timing_runner: box %d is held by another runner%s\n", *box,
                 holder.c_str());
  }
  return std::nullopt;
}

std::string ProgressLine(int test, const RunDetails& details) {
  const std::int32_t tenths = ElapsedTenths(details);
  std::string seconds = std::to_string(tenths / kTenthsPerSecond);
  if (seconds.size() < kSecondsWidth) seconds.insert(0, kSecondsWidth - seconds.size(), ' ');
  std::string number = std::to_string(test);
  if (number.size() < 2) number.insert(0, 1, ' ');
  return "test " + number + ": " + seconds + "." + std::to_string(tenths % kTenthsPerSecond) +
         " s  " + OutcomeText(details);
}

int RunTiming(const RunnerOptions& asked) {
  process::HoldYieldRequests();
  textio::RangeCheck("COUNT", asked.test_count, 0, test_files::kMaxTests);
  // A negative limit would stop every program before it starts: the jury mistyped it.
  textio::RangeCheck("LIMIT", asked.limit_tenths, 0, std::numeric_limits<std::int32_t>::max());
  int status = 0;
  const std::optional<box_number::BoxClaim> claim = ClaimItsBox(asked.box, status);
  if (!claim) return status;
  RunnerOptions options = asked;
  options.box = claim->number();
  return RunClaimed(options);
}

}  // namespace runner
